/*
 * Gives operators and node kinds their text, appends nodes to the arena and finds the next link of
 * a chain. The text functions index constant tables by enum value, so tables and enums must keep
 * one order. The builders wrap a payload and pass it to `Expression::add`, the one place here that
 * changes a tree. `chain_link` picks the child to follow by payload type, relying on
 * `chained_left`, `is_power` and `postfix_object`; a walk calls it again on each link until it
 * gets `kNoNode`.
 */
#include "python_syntax/tree.h"

#include <array>

namespace python_syntax {
namespace {

constexpr std::array<std::string_view, 2> kBooleanOperators{"and", "or"};
// "//" stands last because `FloorDiv` is the last enumerator, not next to `Div`.
constexpr std::array<std::string_view, 13> kBinaryOperators{"+", "-", "*", "@", "/", "%", "**",
                                                            "<<", ">>", "|", "^", "&", "//"};
constexpr std::array<std::string_view, 4> kUnaryOperators{"~", "not", "+", "-"};
constexpr std::array<std::string_view, 10> kCompareOperators{"==", "!=", "<", "<=", ">", ">=", "is", "is not", "in", "not in"};

// The size comes from the variant, so a surplus name fails to compile, but a forgotten one would
// leave an empty entry at the end.
constexpr std::array<std::string_view, std::variant_size_v<NodeData>> kNodeKindNames{
    "BooleanOperation", "NamedExpression", "BinaryOperation", "UnaryOperation", "Lambda", "Conditional",
    "DictDisplay", "SetDisplay", "ListComprehension", "SetComprehension", "DictComprehension",
    "GeneratorExpression", "Await", "Yield", "YieldFrom", "Comparison", "Call", "FString", "TString",
    "StringLiteral", "BytesLiteral", "NumberLiteral", "BooleanLiteral", "NoneLiteral", "EllipsisLiteral",
    "Attribute", "Subscript", "Starred", "Name", "ListDisplay", "TupleDisplay", "Slice", "IpyEscapeCommand"};

// `Node::kind()` casts the variant's index to `NodeKind`, so a new kind needs the same position in
// the enum, the variant and the name table. This checks the count; the asserts on `Attribute` and
// `ListDisplay` below sample the order.
static_assert(static_cast<std::size_t>(NodeKind::IpyEscapeCommand) + 1 == std::variant_size_v<NodeData>);
// A node is read by every pass, and a large tree is mostly nodes: a payload adds no bytes to the
// node beyond the largest of today's (a call keeps its keywords' names in the tree for this).
static_assert(sizeof(Node) <= 80);
static_assert(sizeof(Keyword) == 20);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(NodeKind::Attribute), NodeData>, Attribute>);
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(NodeKind::ListDisplay), NodeData>,
                             ListDisplay>);

// Operators of one level form one chain; ** is right-associative and never chains.
int chain_level(BinaryOperator op) {
  // Only equality and the sign of a level matter to `chained_left`: + and - both give 4 and chain,
  // while * gives 5 and does not join them.
  switch (op) {
    case BinaryOperator::BitOr: return 0;
    case BinaryOperator::BitXor: return 1;
    case BinaryOperator::BitAnd: return 2;
    case BinaryOperator::LShift:
    case BinaryOperator::RShift: return 3;
    case BinaryOperator::Add:
    case BinaryOperator::Sub: return 4;
    case BinaryOperator::Pow: return -1;
    // Takes *, @, /, % and //; an operator added to the enum without a case of its own would land
    // here too.
    default: return 5;
  }
}

}  // namespace

std::string_view operator_text(BooleanOperator op) { return kBooleanOperators[static_cast<std::size_t>(op)]; }
std::string_view operator_text(BinaryOperator op) { return kBinaryOperators[static_cast<std::size_t>(op)]; }
std::string_view operator_text(UnaryOperator op) { return kUnaryOperators[static_cast<std::size_t>(op)]; }
std::string_view operator_text(CompareOperator op) { return kCompareOperators[static_cast<std::size_t>(op)]; }

std::string_view node_kind_name(NodeKind kind) { return kNodeKindNames[static_cast<std::size_t>(kind)]; }

NodeId Expression::add(NodeData data, ByteRange range) {
  // Passing `range` twice makes the outer range equal to the node's own, which is how
  // `parenthesized()` comes out false.
  nodes.push_back(Node{std::move(data), range, range});
  return static_cast<NodeId>(nodes.size() - 1);
}

NodeId add_name(Expression& tree, std::string id, ByteRange range) { return tree.add(Name{std::move(id)}, range); }

NodeId add_string(Expression& tree, std::string value, ByteRange range) {
  return tree.add(StringLiteral{std::move(value), {}}, range);
}

NodeId add_integer(Expression& tree, std::uint64_t value, ByteRange range) {
  // The value is unsigned, so the text is plain decimal digits; a negative number needs a
  // `UnaryOperation` with `USub` around it.
  return tree.add(NumberLiteral{NumberKind::Integer, std::to_string(value)}, range);
}

NodeId add_none(Expression& tree, ByteRange range) { return tree.add(NoneLiteral{}, range); }

NodeId chained_left(const Expression& tree, const BinaryOperation& operation) {
  const int level = chain_level(operation.op);
  // Powers must leave here, since two of them would compare equal at -1 below. The bounds test
  // also covers `kNoNode`, the largest id, before `tree[]` could throw.
  if (level < 0 || operation.left >= tree.nodes.size()) return kNoNode;
  const Node& left = tree[operation.left];
  const auto* inner = std::get_if<BinaryOperation>(&left.data);
  // For a + b - c the left operand a + b is returned; for (a + b) - c or a * b - c the chain ends.
  if (inner == nullptr || left.parenthesized() || chain_level(inner->op) != level) return kNoNode;
  return operation.left;
}

bool is_power(const Node& node) {
  const auto* operation = std::get_if<BinaryOperation>(&node.data);
  return operation != nullptr && operation->op == BinaryOperator::Pow;
}

NodeId postfix_object(const Node& node) {
  if (const auto* attribute = std::get_if<Attribute>(&node.data)) return attribute->value;
  if (const auto* call = std::get_if<Call>(&node.data)) return call->function;
  if (const auto* subscript = std::get_if<Subscript>(&node.data)) return subscript->value;
  return kNoNode;
}

NodeId chain_link(const Expression& tree, const Node& node) {
  // The bounds test comes first so that an absent or out-of-range child yields false instead of an
  // exception from `at()`.
  const auto unparenthesized = [&](NodeId id) { return id < tree.nodes.size() && !tree[id].parenthesized(); };
  if (const auto* operation = std::get_if<BinaryOperation>(&node.data)) {
    if (operation->op != BinaryOperator::Pow) return chained_left(tree, *operation);
    // a ** b ** c groups as a ** (b ** c), so a power continues through its right operand.
    return unparenthesized(operation->right) && is_power(tree[operation->right]) ? operation->right : kNoNode;
  }
  if (const auto* conditional = std::get_if<Conditional>(&node.data)) {
    const bool links = unparenthesized(conditional->orelse) && tree[conditional->orelse].kind() == NodeKind::Conditional;
    return links ? conditional->orelse : kNoNode;
  }
  if (const auto* unary = std::get_if<UnaryOperation>(&node.data)) {
    if (!unparenthesized(unary->operand)) return kNoNode;
    const auto* inner = std::get_if<UnaryOperation>(&tree[unary->operand].data);
    // An inner ~, + or - links under any unary operator, so not -x is a chain; an inner `not`
    // links only under another `not`.
    const bool links = inner != nullptr && (inner->op != UnaryOperator::Not || unary->op == UnaryOperator::Not);
    return links ? unary->operand : kNoNode;
  }
  if (const auto* lambda = std::get_if<Lambda>(&node.data)) {
    return unparenthesized(lambda->body) && tree[lambda->body].kind() == NodeKind::Lambda ? lambda->body : kNoNode;
  }
  const NodeId object = postfix_object(node);
  // The object must itself be an attribute, call or subscript: a.b(c)[d] leads to a.b(c), then to
  // a.b, and stops there because a is a plain name.
  return object != kNoNode && unparenthesized(object) && postfix_object(tree[object]) != kNoNode ? object : kNoNode;
}

}  // namespace python_syntax
