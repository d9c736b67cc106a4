/*
 * Turns the text of a Python expression into a tree of nodes, or into the first error met. Both
 * entry points tokenize the text, set the trivia apart and hand the remaining tokens to one
 * Parser, which descends from the loosest binding to the tightest and reads long chains in loops.
 * Children are made before their parents, so a node refers to smaller ids. Errors share one field:
 * a step that fails returns kNoNode or false, and callers must ask failed() before they use a
 * result. Nesting is bounded by a count of the recursion and by the height of the finished tree.
 */
#include "python_syntax/parser.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "python_syntax/string_literal.h"
#include "stack_guard/stack_guard.h"
#include "python_syntax/tokenizer.h"
#include "unicode/properties.h"

namespace python_syntax {
namespace {

// Alternatives off the main recursive path are kept out of line, so that each level of
// nesting costs the stack only the frames it needs.
#define NOINLINE [[gnu::noinline]]

// Recursive descent takes about two guarded calls per level of the tree or of brackets; this
// bounds the recursion even for shapes that build no nodes, such as ((((x)))).
constexpr int kMaxRecursion = 2 * static_cast<int>(kMaxHeight) + 50;

// Python's least limit on the digits of a decimal integer it converts from text: a literal
// this long or shorter is read by any interpreter.
constexpr std::size_t kLeastIntegerDigitsLimit = 640;

// One row of the precedence table. parse_binary compares nothing but the level, so operators of
// equal level group from left to right among themselves.
struct BinaryOperatorInfo {
  TokenKind token;
  BinaryOperator op;
  int level;  // higher binds tighter
};

// `**` has no row because it groups to the right and binds tighter than a sign before it;
// parse_power_chain reads it. Comparisons, `not`, `and` and `or` bind looser than level 0 and have
// steps of their own.
constexpr std::array kBinaryOperators{
    BinaryOperatorInfo{TokenKind::Vbar, BinaryOperator::BitOr, 0},
    BinaryOperatorInfo{TokenKind::CircumFlex, BinaryOperator::BitXor, 1},
    BinaryOperatorInfo{TokenKind::Amper, BinaryOperator::BitAnd, 2},
    BinaryOperatorInfo{TokenKind::LeftShift, BinaryOperator::LShift, 3},
    BinaryOperatorInfo{TokenKind::RightShift, BinaryOperator::RShift, 3},
    BinaryOperatorInfo{TokenKind::Plus, BinaryOperator::Add, 4},
    BinaryOperatorInfo{TokenKind::Minus, BinaryOperator::Sub, 4},
    BinaryOperatorInfo{TokenKind::Star, BinaryOperator::Mult, 5},
    BinaryOperatorInfo{TokenKind::Slash, BinaryOperator::Div, 5},
    BinaryOperatorInfo{TokenKind::DoubleSlash, BinaryOperator::FloorDiv, 5},
    BinaryOperatorInfo{TokenKind::Percent, BinaryOperator::Mod, 5},
    BinaryOperatorInfo{TokenKind::At, BinaryOperator::MatMult, 5},
};

// Null means that the token is no operator of the table, which is how parse_binary learns that its
// operand ends there.
const BinaryOperatorInfo* binary_operator(TokenKind kind) {
  for (const BinaryOperatorInfo& info : kBinaryOperators) {
    if (info.token == kind) return &info;
  }
  return nullptr;
}

// How Python's messages name an expression that is used where it cannot be.
constexpr std::array<std::string_view, std::variant_size_v<NodeData>> kExpressionDescriptions{
    "expression", "named expression", "expression", "expression", "lambda", "conditional expression",
    "dict literal", "set display", "list comprehension", "set comprehension", "dict comprehension",
    "generator expression", "await expression", "yield expression", "yield expression", "comparison",
    "function call", "f-string expression", "t-string expression", "literal", "literal", "literal",
    "literal", "None", "ellipsis", "attribute", "subscript", "starred", "name", "list", "tuple", "slice",
    "expression"};

// Star, DoubleStar and Yield are left out because only some places allow them, and those places
// test for them themselves. The answer decides whether a comma was a trailing one, whether a yield
// or a slice bound has a value, and which message expect_closing gives.
bool starts_expression(TokenKind kind) {
  switch (kind) {
    case TokenKind::Name: case TokenKind::Int: case TokenKind::Float: case TokenKind::Complex:
    case TokenKind::String: case TokenKind::FStringStart: case TokenKind::TStringStart:
    case TokenKind::Lpar: case TokenKind::Lsqb: case TokenKind::Lbrace: case TokenKind::Minus:
    case TokenKind::Plus: case TokenKind::Tilde: case TokenKind::Not: case TokenKind::Lambda:
    case TokenKind::Await: case TokenKind::True: case TokenKind::False: case TokenKind::None:
    case TokenKind::Ellipsis:
      return true;
    default:
      return false;
  }
}

// Gives the text with LF as its only line break, as Python's own reading of source does;
// parse_replacement_field needs it for the text that an `=` field repeats.
std::string normalized_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
    } else {
      out.push_back('\n');
      // The LF of a CR LF pair is stepped over because one LF already stands for both: "a\r\nb\rc"
      // becomes "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

// One parse of one text. run() moves the tree or the error out, so an object serves for a single
// call. The methods take tokens at pos_ and append to tree_; after an error nothing is rewound,
// since the tree is dropped.
class Parser {
 public:
  // `tokens` without trivia, ending with EndOfFile.
  Parser(std::string_view text, std::vector<Token> tokens, ExpressionMode mode, std::size_t max_integer_digits)
      : text_(text),
        significant_(std::move(tokens)),
        mode_(mode),
        most_height_(kMaxHeight + (mode == ExpressionMode::CallWrapper ? 1 : 0)),  // one more level under the call of a wrapper
        max_integer_digits_(max_integer_digits) {
    // Room for one node per token spares the vector from growing step by step. note_height sizes
    // its own vector by this capacity.
    tree_.nodes.reserve(significant_.size());
  }

  // Reads the whole text: one expression by the rules of the mode, then line ends, then nothing
  // more. Whatever else is left over is an error, and so is a text without tokens.
  std::expected<Expression, SyntaxError> run() {
    if (kind() == TokenKind::EndOfFile) {
      fail("expected an expression", token().range);
    } else if (mode_ == ExpressionMode::Bracketed) {
      // Bracketed mode accepts what may stand between parentheses: a yield, a named expression, a
      // bare generator or starred elements. The other modes read a plain expression list, in which
      // none of these may stand unbracketed.
      tree_.root = parse_bracketed_contents();
    } else {
      tree_.root = parse_expressions(false);
    }
    while (!failed() && kind() == TokenKind::Newline) advance();
    if (!failed() && kind() != TokenKind::EndOfFile) {
      // For `a = 1` the descent reads `a` and stops here, at the `=`. In Bracketed mode
      // expect_closing has by then refused the same text as plain invalid syntax, so this hint
      // belongs to the other modes.
      if (kind() == TokenKind::Equal) {
        fail("invalid syntax. Maybe you meant '==' or ':=' instead of '='?", token().range);
      } else {
        unexpected();
      }
    }
    if (!failed() && first_too_high_ != kNoNode) too_deep(tree_.nodes[first_too_high_].range);
    if (failed()) return std::unexpected(std::move(*error_));
    return std::move(tree_);
  }

 private:
  // Holds one level of recursion for as long as it lives, so that each way out of a method gives
  // the level back.
  class DepthGuard {
   public:
    explicit DepthGuard(Parser& parser) : parser_(parser) { ++parser_.depth_; }
    ~DepthGuard() { --parser_.depth_; }
    // Refuses one more level at `range` when there is no room for it; true when refused.
    bool refused(ByteRange range) const {
      // The constructor has already counted the new level, so a depth equal to kMaxRecursion still
      // passes and the next one is refused.
      if (parser_.depth_ > kMaxRecursion) {
        parser_.fail(std::string(kNestedTooDeeply), range);
        return true;
      }
      // The count alone is not enough: a thread that starts the parse with little stack left can
      // run out long before the limit on depth.
      if (!stack_guard::exhausted()) return false;
      parser_.refuse_for_stack(range);
      return true;
    }

   private:
    Parser& parser_;
  };

  // ----- tokens

  const Token& token(std::size_t ahead = 0) const {
    // Clamping lets a lookahead past the end see EndOfFile again. The vector must hold at least
    // that token, or size() - 1 would wrap around.
    return significant_[std::min(pos_ + ahead, significant_.size() - 1)];  // the last is EndOfFile
  }
  TokenKind kind(std::size_t ahead = 0) const { return token(ahead).kind; }
  std::string_view text_of(const Token& t) const { return text_.substr(t.range.start, t.range.end - t.range.start); }
  // `async` opens a clause only together with the `for` after it, so two tokens are looked at.
  // parse_comprehension_clauses relies on this when it takes the `for` without a test.
  bool at_comprehension() const {
    return kind() == TokenKind::For || (kind() == TokenKind::Async && kind(1) == TokenKind::For);
  }

  // How many items the list from the current token on holds, as far as the tokens before the first
  // bracket, lambda or colon tell: its commas, and for a call's keywords each `=` and each `**`
  // that starts an item (elsewhere `**` is a power, `a**2`, and the item positional). A nested
  // bracket or lambda counts its own list, so no token is counted twice. Lists read with this
  // allocate their vectors once instead of doubling through a long list, which at tens of
  // thousands of items cost a third of the time.
  struct ListCount {
    std::size_t items = 0;
    std::size_t keywords = 0;
    std::size_t bytes = 0;  // of the text it spans
  };
  // The result is an estimate for reserve and decides nothing about the grammar. In f(a, (b), c)
  // the count stops at the inner bracket with one comma seen and gives 2 items; the vector then
  // grows for the third.
  ListCount count_list_ahead() const {
    std::size_t commas = 0;
    std::size_t keywords = 0;
    std::size_t at = pos_;
    for (; at < significant_.size() && !ends_counted_list(significant_[at].kind); ++at) {
      const TokenKind current = significant_[at].kind;
      const bool item_start = at == pos_ || significant_[at - 1].kind == TokenKind::Comma;
      if (current == TokenKind::Comma) ++commas;
      if (current == TokenKind::Equal || (current == TokenKind::DoubleStar && item_start)) ++keywords;
    }
    // Nothing was counted: the list is empty, or it opens with a bracket or a lambda. Returning
    // here also keeps the next line from reading the token before the list.
    if (at == pos_) return {};
    // A trailing comma counts one item too many, `a, b,` giving 3, which costs only a little spare
    // room.
    return {commas + 1, keywords, significant_[at - 1].range.end - significant_[pos_].range.start};
  }
  // Colon ends the parameters of a lambda. Lambda stops the count because the commas after it
  // belong to its own parameters: f(lambda a, b: 0) has one argument, not two.
  static bool ends_counted_list(TokenKind kind) {
    switch (kind) {
      case TokenKind::Lpar:
      case TokenKind::Lsqb:
      case TokenKind::Lbrace:
      case TokenKind::Rpar:
      case TokenKind::Rsqb:
      case TokenKind::Rbrace:
      case TokenKind::Lambda:
      case TokenKind::Colon: return true;
      default: return false;
    }
  }

  // Returns a copy, so that callers can keep an opener or a keyword for its range while the
  // position moves on.
  Token advance() {
    const Token current = token();
    // The position stays on EndOfFile once it is there. A loop that ends only when the token
    // changes must therefore have another way out at the end of the text.
    if (pos_ + 1 < significant_.size()) ++pos_;
    // Nodes that may end in a trailing comma or a bare colon take this as their end, since no
    // child of theirs reaches that far.
    last_end_ = current.range.end;
    return current;
  }

  bool accept(TokenKind wanted) {
    if (kind() != wanted) return false;
    advance();
    return true;
  }

  // The current token when it is `wanted`; otherwise a syntax error.
  Token expect(TokenKind wanted) {
    if (kind() == wanted) return advance();
    unexpected();
    // The token returned here was not consumed and may be of another kind; it only fills the
    // return value, and callers test failed() before they build a node from it.
    return token();
  }

  // A closing bracket after the items of a display or call.
  Token expect_closing(TokenKind closing) {
    if (kind() == closing) return advance();
    // A token that could start another item hints at a missing comma: (a b) is refused at `b` with
    // the hint, while (a = b) is plain invalid syntax at the `=`.
    if (starts_expression(kind())) {
      fail("invalid syntax. Perhaps you forgot a comma?", token().range);
    } else {
      unexpected();
    }
    return token();
  }

  // ----- errors

  bool failed() const { return error_.has_value(); }

  NodeId fail(std::string description, ByteRange range) {
    // The first error wins. Callers that are still unwinding may fail again on tokens that were
    // left where the first error arose, and those later messages would mislead. Returning kNoNode
    // lets a step refuse in one statement.
    if (!error_) error_ = SyntaxError{std::move(description), range};
    return kNoNode;
  }

  NodeId unexpected() { return fail("invalid syntax", token().range); }

  // For the steps that report success: the error, and false.
  bool refuse(std::string description, ByteRange range) {
    fail(std::move(description), range);
    return false;
  }

  NodeId too_deep(ByteRange range) { return fail(std::string(kNestedTooDeeply), range); }

  void refuse_for_stack(ByteRange range) {
    if (!error_) error_ = stack_refusal(range);
  }

  // The id must be that of a finished node, since its data is read. The table is indexed by the
  // number of the node's kind, so its entries must stay in the order of the kinds.
  std::string_view describe(NodeId id) const {
    const Node& node = tree_.nodes[id];
    // Both truth values are one kind of node, so the table alone could not tell them apart.
    if (const auto* boolean = std::get_if<BooleanLiteral>(&node.data)) return boolean->value ? "True" : "False";
    return kExpressionDescriptions[static_cast<std::size_t>(node.kind())];
  }

  // ----- nodes

  // Builds the node out of line, so that its payload never sits in a frame of the descent.
  template <class T, class... Fields>
  NOINLINE NodeId make(std::uint32_t start, std::uint32_t end, Fields&&... fields) {
    // The new node may make the vector move its contents, so a reference into tree_.nodes must not
    // be used across a call. Callers pass the ends of ranges as plain numbers, and parse_call
    // copies the range it needs later.
    const NodeId id = tree_.add(T{std::forward<Fields>(fields)...}, {start, end});
    if (!heights_.empty() || tree_.nodes.size() > most_height_) note_height(id);  // fewer nodes are never too high
    return id;
  }
  // The outer range takes in the parentheses around a node, its own range does not. In `(a) + b`
  // the name has the range 1 to 2 and the outer range 0 to 3, so the sum built from outer ranges
  // starts at 0.
  const ByteRange& outer(NodeId id) const { return tree_.nodes[id].outer_range; }
  NodeKind kind_of(NodeId id) const { return tree_.nodes[id].kind(); }

  // Grouping parentheses make no node; they widen the outer range. With ((a)) the inner pair is
  // set first and the outer pair overwrites it, so the widest pair remains.
  void parenthesize(NodeId id, const Token& open, const Token& close) {
    tree_.nodes[id].outer_range = {open.range.start, close.range.end};
  }

  // Chains grow the tree without recursion, so the tree's height is checked apart: a node's height
  // is noted as the node is made, its children made and closed in their parentheses before it and
  // still at hand, and a tree too high is refused at the end, when the text has no other error.
  // A link of a chain stands at the height of the chain's head (see chain_link).
  void note_height(NodeId id) {
    // One node that is too high settles the outcome, so the heights of later nodes are not worked
    // out.
    if (first_too_high_ != kNoNode) return;
    // The first call comes when the tree has just passed the limit in nodes. The heights skipped
    // until then are made up in the order of the ids, which puts each child before its parent.
    if (heights_.empty()) {
      heights_.reserve(tree_.nodes.capacity());  // room for the nodes the parse has room for
      for (NodeId earlier = 0; earlier < id; ++earlier) heights_.push_back(height_of(earlier));
    }
    heights_.push_back(height_of(id));
  }

  std::uint16_t height_of(NodeId id) {
    std::uint16_t height = 1;
    // The link adds no level. In a ** b ** c the names are 1 high and b ** c is 2; the whole
    // reaches b ** c through the link and is also 2, where an ordinary child would make it 3.
    const NodeId link = chain_link(tree_, tree_.nodes[id]);
    for_each_child(tree_.nodes[id], [&](NodeId child) {
      // Heights are on hand only for ids below this one, so this test keeps the index within the
      // vector.
      if (child >= id) return;
      height = std::max<std::uint16_t>(height, heights_[child] + (child == link ? 0 : 1));
    });
    if (height <= most_height_) return height;
    if (first_too_high_ == kNoNode) first_too_high_ = id;  // no height is noted after it
    // A filler value: note_height works out no further nodes, and run() reports first_too_high_
    // unless another error came up.
    return 1;
  }

  // The node whose parts are being read may hold an error Python's compiler finds (see Expression).
  void suspect_node_being_read() {
    // The size of the vector is the id of the next node made. The node being read is made after
    // its parts, so its id is not below this mark. Ids only grow, so the first mark is the lowest
    // one and later calls leave it.
    if (tree_.may_not_compile_from == kNoNode) tree_.may_not_compile_from = static_cast<NodeId>(tree_.nodes.size());
  }

  // A name bound here may be __debug__, which Python's compiler refuses.
  void suspect_binding(std::string_view name) {
    if (name == "__debug__") suspect_node_being_read();
  }

  // ----- expressions, from the loosest binding to the tightest

  // A top-level expression list or one in yield or a replacement field: a, b, becomes a tuple.
  NodeId parse_expressions(bool allow_starred) {
    const NodeId first = allow_starred ? parse_star_expression() : parse_expression();
    // Without a comma the item is returned as it is, with no tuple around it, even when it is
    // starred. parse_replacement_field looks for that case.
    if (failed() || kind() != TokenKind::Comma) return first;
    std::vector<NodeId> elements{first};
    while (accept(TokenKind::Comma)) {
      // The comma was a trailing one. `a,` is a tuple of one element whose range, 0 to 2, includes
      // the comma by way of last_end_.
      if (!starts_expression(kind()) && !(allow_starred && kind() == TokenKind::Star)) break;
      elements.push_back(allow_starred ? parse_star_expression() : parse_expression());
      if (failed()) return kNoNode;
    }
    return make<TupleDisplay>(outer(first).start, last_end_, std::move(elements), false);
  }

  NodeId parse_star_expression() {
    if (kind() != TokenKind::Star) return parse_expression();
    const Token star = advance();
    // The operand of a star is read at the level of `|`, so `*a or b` stops before the `or`, which
    // is left for the caller to refuse. parse_call reads its stars with parse_expression instead
    // and accepts f(*a or b).
    const NodeId value = parse_bitwise_or();
    if (failed()) return kNoNode;
    return make<Starred>(star.range.start, outer(value).end, value);
  }

  NodeId parse_star_named_expression() {
    if (kind() != TokenKind::Star) return parse_named_expression();
    const Token star = advance();
    const NodeId value = parse_bitwise_or();
    if (failed()) return kNoNode;
    return make<Starred>(star.range.start, outer(value).end, value);
  }

  NodeId parse_named_expression() {
    // The second token decides, because a name alone could begin an ordinary expression just as
    // well. The value is read without a further `:=`, so x := y := 1 leaves the second operator
    // unread and is refused by the caller.
    if (kind() == TokenKind::Name && kind(1) == TokenKind::ColonEqual) {
      const NodeId target = parse_name();
      advance();
      const NodeId value = parse_expression();
      if (failed()) return kNoNode;
      suspect_binding(std::get<Name>(tree_.nodes[target].data).id);
      return make<NamedExpression>(outer(target).start, outer(value).end, target, value);
    }
    const NodeId expression = parse_expression();
    // The left side was something other than a bare name: a.b := 1 is refused as an attribute, and
    // (a) := 1 as a name in parentheses.
    if (!failed() && kind() == TokenKind::ColonEqual) {
      return fail(fmt::format("cannot use assignment expressions with {}", describe(expression)), token().range);
    }
    return expression;
  }

  NodeId parse_expression() {
    DepthGuard guard(*this);
    if (guard.refused(token().range)) return kNoNode;
    // A lambda comes before the test for `if` because its body reaches as far right as it can:
    // lambda: a if b else c is a lambda that returns the conditional.
    if (kind() == TokenKind::Lambda) return parse_lambda();
    const NodeId body = parse_disjunction();
    if (failed() || kind() != TokenKind::If) return body;
    return parse_conditional_chain(body);
  }

  // a if b else c if d else e: the conditionals after each `else` are the links of one chain
  // (see chain_link), read in a loop.
  NOINLINE NodeId parse_conditional_chain(NodeId body) {
    struct Link {
      NodeId body;
      NodeId test;
    };
    std::vector<Link> links;
    NodeId orelse = kNoNode;
    while (orelse == kNoNode) {
      advance();  // if
      // The condition is a disjunction, so a second `if` directly after it is not read as a nested
      // conditional; the missing `else` is reported instead.
      const NodeId test = parse_disjunction();
      if (failed()) return kNoNode;
      if (kind() != TokenKind::Else) {
        return fail("expected 'else' after 'if' expression", {outer(body).start, outer(test).end});
      }
      advance();
      links.push_back({body, test});
      // A lambda after `else` takes all that follows, a further `if` included, so it ends the
      // chain.
      if (kind() == TokenKind::Lambda) {
        orelse = parse_expression();
      } else {
        body = parse_disjunction();
        // When an `if` follows, the value just read is no final alternative but the body of the
        // next link; orelse stays kNoNode and the loop goes on.
        if (!failed() && kind() != TokenKind::If) orelse = body;
      }
      if (failed()) return kNoNode;
    }
    // Each conditional holds the one after its `else`, so they are built from the last. For a if b
    // else c if d else e the links are (a, b) and (c, d); c if d else e is made first, then the
    // conditional around it.
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
      orelse = make<Conditional>(outer(link->body).start, outer(orelse).end, link->test, link->body, orelse);
    }
    return orelse;
  }

  NodeId parse_disjunction() { return parse_boolean(BooleanOperator::Or); }

  // Serves two levels of binding: the operands of `or` are `and` expressions, and those of `and`
  // are inversions. A run of one operator becomes one flat node, so a or b or c has three values
  // and no nesting.
  NodeId parse_boolean(BooleanOperator op) {
    const TokenKind keyword = op == BooleanOperator::Or ? TokenKind::Or : TokenKind::And;
    const auto operand = [&] { return op == BooleanOperator::Or ? parse_boolean(BooleanOperator::And) : parse_inversion(); };
    const NodeId first = operand();
    if (failed() || kind() != keyword) return first;
    std::vector<NodeId> values{first};
    while (accept(keyword)) {
      values.push_back(operand());
      if (failed()) return kNoNode;
    }
    const std::uint32_t end = outer(values.back()).end;
    return make<BooleanOperation>(outer(first).start, end, op, std::move(values));
  }

  // Any number of `not` is read in a loop, without a deeper call for each.
  NodeId parse_inversion() {
    std::vector<std::uint32_t> starts;
    while (kind() == TokenKind::Not) starts.push_back(advance().range.start);
    NodeId operand = parse_comparison();
    if (failed()) return kNoNode;
    // The innermost `not` is wrapped first. In `not not a` the starts are 0 and 4: the node at 4
    // is made first and becomes the operand of the one at 0.
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
      operand = make<UnaryOperation>(*start, outer(operand).end, UnaryOperator::Not, operand);
    }
    return operand;
  }

  // Takes the tokens of a comparison operator, or takes none and gives nullopt, so the caller goes
  // on from an unchanged position.
  std::optional<CompareOperator> comparison_operator() {
    switch (kind()) {
      case TokenKind::EqEqual: advance(); return CompareOperator::Eq;
      case TokenKind::NotEqual: advance(); return CompareOperator::NotEq;
      case TokenKind::Less: advance(); return CompareOperator::Lt;
      case TokenKind::LessEqual: advance(); return CompareOperator::LtE;
      case TokenKind::Greater: advance(); return CompareOperator::Gt;
      case TokenKind::GreaterEqual: advance(); return CompareOperator::GtE;
      case TokenKind::In: advance(); return CompareOperator::In;
      case TokenKind::Is:
        advance();
        // A `not` directly after `is` belongs to the operator: a is not b compares a with b by
        // IsNot, and not a with `not b`.
        return accept(TokenKind::Not) ? CompareOperator::IsNot : CompareOperator::Is;
      case TokenKind::Not:
        // `not` is an operator here only before `in`. The second token is tested before either is
        // taken, so a stray `not` is still there for the error.
        if (kind(1) != TokenKind::In) return std::nullopt;
        advance();
        advance();
        return CompareOperator::NotIn;
      default:
        return std::nullopt;
    }
  }

  // A chain such as a < b < c becomes one node with `a` on the left, two operators and two
  // comparators. Both vectors grow together and have the same length.
  NodeId parse_comparison() {
    const NodeId left = parse_bitwise_or();
    if (failed()) return kNoNode;
    std::vector<CompareOperator> operators;
    std::vector<NodeId> comparators;
    while (const std::optional<CompareOperator> op = comparison_operator()) {
      operators.push_back(*op);
      comparators.push_back(parse_bitwise_or());
      if (failed()) return kNoNode;
    }
    if (operators.empty()) return left;
    const std::uint32_t end = outer(comparators.back()).end;
    return make<Comparison>(outer(left).start, end, left, std::move(operators), std::move(comparators));
  }

  NodeId parse_bitwise_or() { return parse_binary(0); }

  // Precedence climbing over the binary operators, all left-associative.
  NodeId parse_binary(int min_level) {
    NodeId left = parse_factor();
    if (failed()) return kNoNode;
    while (true) {
      const BinaryOperatorInfo* info = binary_operator(kind());
      // A looser operator is left unread for the call further out, which compares it with its own
      // level.
      if (info == nullptr || info->level < min_level) return left;
      advance();
      // Asking for one level more on the right groups equal levels to the left. In a - b * c - d
      // the operand after the first `-` is read from level 5: it takes b * c and stops at the
      // second `-` of level 4. The loop then makes (a - b * c) - d.
      const NodeId right = parse_binary(info->level + 1);
      if (failed()) return kNoNode;
      left = make<BinaryOperation>(outer(left).start, outer(right).end, left, info->op, right);
    }
  }

  NodeId parse_factor() {
    DepthGuard guard(*this);
    if (guard.refused(token().range)) return kNoNode;
    std::vector<std::pair<UnaryOperator, std::uint32_t>> prefixes;
    while (true) {
      const TokenKind k = kind();
      if (k != TokenKind::Plus && k != TokenKind::Minus && k != TokenKind::Tilde) break;
      const UnaryOperator op = k == TokenKind::Plus ? UnaryOperator::UAdd
                               : k == TokenKind::Minus ? UnaryOperator::USub
                                                       : UnaryOperator::Invert;
      prefixes.emplace_back(op, advance().range.start);
    }
    // The operand of the signs is a whole power, so -a ** b is -(a ** b). The signs are wrapped
    // around it afterwards, the nearest one first.
    NodeId operand = parse_power();
    if (failed()) return kNoNode;
    for (auto prefix = prefixes.rbegin(); prefix != prefixes.rend(); ++prefix) {
      operand = make<UnaryOperation>(prefix->second, outer(operand).end, prefix->first, operand);
    }
    return operand;
  }

  NodeId parse_power() {
    const NodeId base = parse_await_primary();
    if (failed() || kind() != TokenKind::DoubleStar) return base;
    return parse_power_chain(base);
  }

  // a ** b ** c: the powers on the right are the links of one chain (see chain_link), read in
  // a loop; a signed exponent, a ** -b, nests.
  NOINLINE NodeId parse_power_chain(NodeId base) {
    std::vector<NodeId> bases{base};
    NodeId exponent = kNoNode;
    while (exponent == kNoNode && accept(TokenKind::DoubleStar)) {
      const TokenKind k = kind();
      if (k == TokenKind::Plus || k == TokenKind::Minus || k == TokenKind::Tilde) {
        // parse_factor reads the sign and the powers after it, so a ** -b ** c has the exponent
        // -(b ** c), and the chain ends here.
        exponent = parse_factor();
      } else {
        bases.push_back(parse_await_primary());
      }
      if (failed()) return kNoNode;
    }
    // Without a signed exponent the last base read is the exponent of the one before it: a ** b **
    // c collects a, b and c, takes c off, and makes b ** c and then a ** (b ** c).
    if (exponent == kNoNode) {
      exponent = bases.back();
      bases.pop_back();
    }
    for (auto link = bases.rbegin(); link != bases.rend(); ++link) {
      exponent = make<BinaryOperation>(outer(*link).start, outer(exponent).end, *link, BinaryOperator::Pow, exponent);
    }
    return exponent;
  }

  NodeId parse_await_primary() {
    if (kind() != TokenKind::Await) return parse_primary();
    const Token keyword = advance();
    // The value is a primary, not another await: `await await x` reaches parse_atom at the second
    // keyword and is refused.
    const NodeId value = parse_primary();
    if (failed()) return kNoNode;
    return make<Await>(keyword.range.start, outer(value).end, value);
  }

  NodeId parse_primary() {
    NodeId node = parse_atom();
    // Each suffix takes the node built so far as its object. a.b(c)[d] becomes an attribute, then
    // a call of it, then a subscript of that call, with no recursion for the length of the chain.
    while (!failed()) {
      const TokenKind k = kind();
      if (k != TokenKind::Dot && k != TokenKind::Lpar && k != TokenKind::Lsqb) break;
      if (k == TokenKind::Dot) {
        advance();
        const Token name = expect(TokenKind::Name);
        if (failed()) return kNoNode;
        node = make<Attribute>(outer(node).start, name.range.end, node, unicode::nfkc(text_of(name)), name.range);
      } else if (k == TokenKind::Lpar) {
        node = parse_call(node);
      } else {
        node = parse_subscript(node);
      }
    }
    return failed() ? kNoNode : node;
  }

  // ----- atoms

  // A name's identifier as Python normalises it, noting a name written beyond ASCII.
  std::string identifier(const Token& name) {
    const std::string_view text = text_of(name);
    // The flag comes from the written bytes, before normalisation, because NFKC can turn a name
    // into plain ASCII: one written with the fi ligature ends up as the two letters f and i.
    if (std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      tree_.non_ascii_names = true;
    }
    return unicode::nfkc(text);
  }

  NOINLINE NodeId parse_name() {
    const Token name = advance();
    return make<Name>(name.range.start, name.range.end, identifier(name));
  }

  NodeId parse_atom() {
    const Token current = token();
    switch (current.kind) {
      case TokenKind::Name: return parse_name();
      case TokenKind::True:
      case TokenKind::False:
        advance();
        return make<BooleanLiteral>(current.range.start, current.range.end, current.kind == TokenKind::True);
      case TokenKind::None: advance(); return make<NoneLiteral>(current.range.start, current.range.end);
      case TokenKind::Ellipsis: advance(); return make<EllipsisLiteral>(current.range.start, current.range.end);
      case TokenKind::Int:
      case TokenKind::Float:
      case TokenKind::Complex: {
        advance();
        const NumberKind number_kind = current.kind == TokenKind::Int     ? NumberKind::Integer
                                       : current.kind == TokenKind::Float ? NumberKind::Float
                                                                          : NumberKind::Complex;
        // The byte length is never less than the number of digits, so short literals skip the
        // count altogether.
        if (number_kind == NumberKind::Integer && current.range.end - current.range.start > kLeastIntegerDigitsLimit) {
          check_decimal_digits(current);
        }
        // The number is kept as written, underscores and base prefix included; nothing is
        // converted here.
        return make<NumberLiteral>(current.range.start, current.range.end, number_kind, std::string(text_of(current)));
      }
      case TokenKind::String:
      case TokenKind::FStringStart:
      case TokenKind::TStringStart:
        return parse_strings();
      case TokenKind::Lpar: return parse_parenthesized();
      case TokenKind::Lsqb: return parse_list();
      case TokenKind::Lbrace: return parse_braces();
      default: return unexpected();
    }
  }

  // Python converts a decimal integer literal to an int while it parses, and refuses one of
  // more digits than its conversion limit (4300 by default; a program may set it to 0, no
  // limit, or to 640 or more). Zeros alone are no such conversion, and the other bases have no
  // limit.
  NOINLINE void check_decimal_digits(const Token& literal) {
    const std::string_view text = text_of(literal);
    // In Python a decimal integer that starts with 0 consists of zeros, and 0x, 0o and 0b start
    // with 0 too, so the first character rules out all of them.
    if (max_integer_digits_ == 0 || text.empty() || text.front() == '0') return;
    // Underscores are no digits: 1_000 counts as 4. A literal with exactly as many digits as the
    // limit passes.
    const auto digits = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != '_'; }));
    if (digits <= max_integer_digits_) return;
    fail(fmt::format("Exceeds the limit ({} digits) for integer string conversion: value has {} digits; use "
                     "sys.set_int_max_str_digits() to increase the limit - Consider hexadecimal for huge integer "
                     "literals to avoid decimal conversion limits.",
                     max_integer_digits_, digits),
         literal.range);
  }

  // What follows the opener decides between an empty tuple, a yield, a generator, a tuple and mere
  // grouping. Grouping and a yield make no node for the parentheses; they widen the outer range of
  // the node inside.
  NOINLINE NodeId parse_parenthesized() {
    const Token open = advance();
    if (kind() == TokenKind::Rpar) {
      const Token close = advance();
      return make<TupleDisplay>(open.range.start, close.range.end, std::vector<NodeId>{}, true);
    }
    // A yield is tested for here because the expression methods do not read one; outside brackets
    // it is refused.
    if (kind() == TokenKind::Yield) {
      const NodeId yield = parse_yield();
      const Token close = expect_closing(TokenKind::Rpar);
      if (failed()) return kNoNode;
      parenthesize(yield, open, close);
      return yield;
    }
    const NodeId first = parse_star_named_expression();
    if (failed()) return kNoNode;
    if (at_comprehension()) {
      if (kind_of(first) == NodeKind::Starred) return unpacking_in_comprehension(first);
      std::vector<Comprehension> generators = parse_comprehension_clauses();
      const Token close = expect_closing(TokenKind::Rpar);
      if (failed()) return kNoNode;
      return make<GeneratorExpression>(open.range.start, close.range.end, first, std::move(generators), true);
    }
    if (kind() == TokenKind::Comma) {
      std::vector<NodeId> elements = parse_more_elements(first, TokenKind::Rpar);
      const Token close = expect_closing(TokenKind::Rpar);
      if (failed()) return kNoNode;
      return make<TupleDisplay>(open.range.start, close.range.end, std::move(elements), true);
    }
    const Token close = expect_closing(TokenKind::Rpar);
    if (failed()) return kNoNode;
    // The lone star is refused only after the closer has been read, so that in (*a b) the missing
    // comma is what gets reported.
    if (kind_of(first) == NodeKind::Starred) return fail("cannot use starred expression here", tree_.nodes[first].range);
    parenthesize(first, open, close);
    return first;
  }

  // What a pair of parentheses holds, with the pair itself implied (its ends are the text's).
  NodeId parse_bracketed_contents() {
    if (kind() == TokenKind::Yield) {
      const NodeId yield = parse_yield();
      // EndOfFile takes the part of the closing bracket, so two items without a comma between them
      // get the same hint as inside real parentheses.
      expect_closing(TokenKind::EndOfFile);
      return failed() ? kNoNode : yield;
    }
    const NodeId first = parse_star_named_expression();
    if (failed()) return kNoNode;
    if (at_comprehension()) {
      if (kind_of(first) == NodeKind::Starred) return unpacking_in_comprehension(first);
      std::vector<Comprehension> generators = parse_comprehension_clauses();
      expect_closing(TokenKind::EndOfFile);
      if (failed()) return kNoNode;
      // The generator starts where its element does, whereas one with written parentheses starts
      // at the opener. has_own_parentheses in the layout tells the two apart by this, as both
      // carry the flag true.
      return make<GeneratorExpression>(outer(first).start, last_end_, first, std::move(generators), true);
    }
    if (kind() == TokenKind::Comma) {
      std::vector<NodeId> elements = parse_more_elements(first, TokenKind::EndOfFile);
      expect_closing(TokenKind::EndOfFile);
      if (failed()) return kNoNode;
      // The flag is false because the text holds no pair that belongs to this tuple, unlike the
      // one parse_parenthesized makes.
      return make<TupleDisplay>(outer(first).start, last_end_, std::move(elements), false);
    }
    expect_closing(TokenKind::EndOfFile);
    if (failed()) return kNoNode;
    if (kind_of(first) == NodeKind::Starred) return fail("cannot use starred expression here", tree_.nodes[first].range);
    return first;
  }

  // After `first` and a comma: the rest of a display's elements, up to its closing bracket.
  std::vector<NodeId> parse_more_elements(NodeId first, TokenKind closing) {
    std::vector<NodeId> elements{first};
    while (accept(TokenKind::Comma)) {
      // The closer right after a comma means a trailing comma, and no further element is read.
      if (kind() == closing) break;
      elements.push_back(parse_star_named_expression());
      // After an error the list is incomplete and may end with kNoNode. Callers go on to
      // expect_closing, which keeps the first error, and then drop the list.
      if (failed()) break;
    }
    return elements;
  }

  NodeId unpacking_in_comprehension(NodeId starred) {
    return fail("iterable unpacking cannot be used in comprehension", tree_.nodes[starred].range);
  }

  NOINLINE NodeId parse_list() {
    const Token open = advance();
    if (kind() == TokenKind::Rsqb) {
      const Token close = advance();
      return make<ListDisplay>(open.range.start, close.range.end);
    }
    const NodeId first = parse_star_named_expression();
    if (failed()) return kNoNode;
    if (at_comprehension()) {
      if (kind_of(first) == NodeKind::Starred) return unpacking_in_comprehension(first);
      std::vector<Comprehension> generators = parse_comprehension_clauses();
      const Token close = expect_closing(TokenKind::Rsqb);
      if (failed()) return kNoNode;
      return make<ListComprehension>(open.range.start, close.range.end, first, std::move(generators));
    }
    // With no comma after the first element this returns at once with a list of one.
    std::vector<NodeId> elements = parse_more_elements(first, TokenKind::Rsqb);
    const Token close = expect_closing(TokenKind::Rsqb);
    if (failed()) return kNoNode;
    return make<ListDisplay>(open.range.start, close.range.end, std::move(elements));
  }

  NOINLINE NodeId parse_braces() {
    const Token open = advance();
    if (kind() == TokenKind::Rbrace) {
      const Token close = advance();
      // An empty pair of braces is a dict in Python, not a set.
      return make<DictDisplay>(open.range.start, close.range.end);
    }
    // Only a dict can open with `**`. In the other cases the first item is read as a set element
    // might be, and a colon after it shows that it was a key.
    if (kind() == TokenKind::DoubleStar) return parse_dict(open, kNoNode);
    const NodeId first = parse_star_named_expression();
    if (failed()) return kNoNode;
    if (kind() == TokenKind::Colon) {
      if (kind_of(first) == NodeKind::Starred) {
        return fail("cannot use a starred expression in a dictionary key", tree_.nodes[first].range);
      }
      // A set element may be a bare named expression but a key may not: {a := 1: 2} is refused,
      // while {(a := 1): 2} passes because of the parentheses.
      if (kind_of(first) == NodeKind::NamedExpression && !tree_.nodes[first].parenthesized()) {
        return fail("invalid syntax", tree_.nodes[first].range);
      }
      return parse_dict(open, first);
    }
    if (at_comprehension()) {
      if (kind_of(first) == NodeKind::Starred) return unpacking_in_comprehension(first);
      std::vector<Comprehension> generators = parse_comprehension_clauses();
      const Token close = expect_closing(TokenKind::Rbrace);
      if (failed()) return kNoNode;
      return make<SetComprehension>(open.range.start, close.range.end, first, std::move(generators));
    }
    std::vector<NodeId> elements = parse_more_elements(first, TokenKind::Rbrace);
    const Token close = expect_closing(TokenKind::Rbrace);
    if (failed()) return kNoNode;
    return make<SetDisplay>(open.range.start, close.range.end, std::move(elements));
  }

  // A dict display or comprehension; `first_key` was read already and a colon follows it,
  // or it is kNoNode and the display opens with **.
  NOINLINE NodeId parse_dict(const Token& open, NodeId first_key) {
    std::vector<DictItem> items;
    // Reads one item. With a key handed in, the current token is its colon; with kNoNode the item
    // starts here. An error can leave an unusable item in the list, so failed() is tested after
    // each call before the items are used.
    const auto read_item = [&](NodeId key) {
      if (key == kNoNode && kind() == TokenKind::DoubleStar) {
        advance();
        // A key of kNoNode marks the item as an unpacking, which the test before the comprehension
        // clauses and the layout both rely on.
        items.push_back(DictItem{kNoNode, parse_bitwise_or()});
        return;
      }
      if (key == kNoNode) key = parse_expression();
      if (failed()) return;
      if (kind() != TokenKind::Colon) {
        fail("':' expected after dictionary key", token().range);
        return;
      }
      advance();
      items.push_back(DictItem{key, parse_expression()});
    };
    read_item(first_key);
    if (failed()) return kNoNode;
    if (at_comprehension()) {
      if (items.front().key == kNoNode) {
        return fail("dict unpacking cannot be used in dict comprehension", {open.range.start, token().range.start});
      }
      std::vector<Comprehension> generators = parse_comprehension_clauses();
      const Token close = expect_closing(TokenKind::Rbrace);
      if (failed()) return kNoNode;
      return make<DictComprehension>(open.range.start,
                  close.range.end, items.front().key, items.front().value, std::move(generators));
    }
    while (!failed() && accept(TokenKind::Comma)) {
      // A trailing comma ends the items; without this test the closer would be read as a key.
      if (kind() == TokenKind::Rbrace) break;
      read_item(kNoNode);
    }
    const Token close = expect_closing(TokenKind::Rbrace);
    if (failed()) return kNoNode;
    return make<DictDisplay>(open.range.start, close.range.end, std::move(items));
  }

  // ----- comprehensions and their targets

  NOINLINE std::vector<Comprehension> parse_comprehension_clauses() {
    std::vector<Comprehension> generators;
    while (!failed() && at_comprehension()) {
      Comprehension generator;
      generator.is_async = accept(TokenKind::Async);
      // at_comprehension has seen the `for`, so it is taken untested.
      advance();  // for
      generator.target = parse_target_list();
      if (failed()) break;
      expect(TokenKind::In);
      if (failed()) break;
      // The iterable and the conditions are disjunctions, not full expressions. In `for x in a if
      // b` the `if` is then left to start a condition, where parse_expression would look for an
      // `else`.
      generator.iterable = parse_disjunction();
      while (!failed() && accept(TokenKind::If)) generator.conditions.push_back(parse_disjunction());
      // A single name needs only the comparison with __debug__. Targets of other kinds are marked
      // without looking inside them.
      if (const auto* name = std::get_if<Name>(&tree_.nodes[generator.target].data)) {
        suspect_binding(name->id);
      } else {
        suspect_node_being_read();
      }
      generators.push_back(std::move(generator));
    }
    return generators;
  }

  NOINLINE NodeId parse_target_list() {
    const NodeId first = parse_star_target();
    if (failed() || kind() != TokenKind::Comma) return first;
    std::vector<NodeId> elements{first};
    while (accept(TokenKind::Comma)) {
      // A trailing comma before `in` makes a tuple of one: for x, in y unpacks one element at each
      // step.
      if (kind() == TokenKind::In) break;
      elements.push_back(parse_star_target());
      if (failed()) return kNoNode;
    }
    return make<TupleDisplay>(outer(first).start, last_end_, std::move(elements), false);
  }

  NodeId parse_star_target() {
    if (kind() == TokenKind::Star) {
      const Token star = advance();
      const NodeId value = parse_bitwise_or();
      if (failed() || !check_target(value)) return kNoNode;
      return make<Starred>(star.range.start, outer(value).end, value);
    }
    // Targets are read at the level of `|` because a comparison would swallow the `in`: `x in y`
    // would be one expression with no iterable left after it.
    const NodeId target = parse_bitwise_or();
    if (failed() || !check_target(target)) return kNoNode;
    return target;
  }

  // Names, attributes, subscripts, and tuples and lists of targets can be assigned to.
  bool check_target(NodeId id) {
    const Node& node = tree_.nodes[id];
    switch (node.kind()) {
      case NodeKind::Name:
      case NodeKind::Attribute:
      case NodeKind::Subscript:
        return true;
      case NodeKind::Starred:
        return check_target(std::get<Starred>(node.data).value);
      case NodeKind::TupleDisplay:
      case NodeKind::ListDisplay: {
        const auto& elements = node.kind() == NodeKind::TupleDisplay ? std::get<TupleDisplay>(node.data).elements
                                                                     : std::get<ListDisplay>(node.data).elements;
        // The search stops at the first element that cannot be assigned to, and the error names
        // that one: for (a, 1) in b reports the literal 1, not the tuple.
        return std::all_of(elements.begin(), elements.end(), [this](NodeId element) { return check_target(element); });
      }
      default:
        fail(fmt::format("cannot assign to {}", describe(id)), node.range);
        return false;
    }
  }

  // ----- lambda, yield

  // A chain of lambdas, lambda a: lambda b: x, is read in a loop.
  NOINLINE NodeId parse_lambda() {
    struct Head {
      std::uint32_t start;
      Lambda lambda;  // its body still to come
    };
    std::vector<Head> heads;
    while (kind() == TokenKind::Lambda) {
      const Token keyword = advance();
      Lambda lambda{};
      if (!parse_lambda_parameters(keyword, lambda)) return kNoNode;
      // Two parameters could share a name, which Python's compiler refuses, so a lambda with
      // several is marked without comparing them. A single one can only clash with __debug__.
      if (lambda.parameters.size() > 1) suspect_node_being_read();
      if (lambda.parameters.size() == 1) suspect_binding(lambda.name_of(lambda.parameters.front()));
      heads.push_back({keyword.range.start, std::move(lambda)});
    }
    NodeId body = parse_expression();
    if (failed()) return kNoNode;
    for (auto head = heads.rbegin(); head != heads.rend(); ++head) {
      Lambda& lambda = head->lambda;
      body = make<Lambda>(head->start, outer(body).end, std::move(lambda.parameters), std::move(lambda.names), body,
                          lambda.first_default);
    }
    return body;
  }

  // A parameter of the kind, named by the token, its name added to `names`.
  Parameter parameter(const Token& name, ParameterKind kind, std::vector<char>& names) {
    const std::string normalised = identifier(name);
    // Names fit 32 bits: they are as long as the text or, normalised, a few times longer.
    const auto start = static_cast<std::uint32_t>(names.size());
    // Names lie end to end and a parameter keeps only its start and size, so the start is taken
    // before the append: `lambda ab, c` gives 0 and 2 for the first name, 2 and 1 for the second.
    names.insert(names.end(), normalised.begin(), normalised.end());
    return Parameter{start, static_cast<std::uint32_t>(normalised.size()), name.range, kNoNode, kind};
  }

  // A lambda's parameters, after its keyword, and the colon after them; the lambda's
  // `first_default` the place of the first with a default, or their number.
  NOINLINE bool parse_lambda_parameters(const Token& keyword, Lambda& lambda) {
    std::vector<Parameter>& parameters = lambda.parameters;
    std::uint32_t& first_default = lambda.first_default;
    const ListCount count = count_list_ahead();
    parameters.reserve(count.items);
    // The span of the list stands in for the total length of the names; normalisation can exceed
    // it, and the vector then grows.
    lambda.names.reserve(count.bytes);
    bool seen_slash = false;
    bool seen_star = false;
    bool seen_default = false;
    bool bare_star_open = false;  // a bare * still waits for its keyword-only parameter
    bool seen_var_keyword = false;
    while (!failed() && kind() != TokenKind::Colon) {
      const Token current = token();
      if (seen_var_keyword) return refuse("arguments cannot follow var-keyword argument", current.range);
      if (current.kind == TokenKind::Slash) {
        if (seen_slash) return refuse("/ may appear only once", current.range);
        if (seen_star) return refuse("/ must be ahead of *", current.range);
        if (parameters.empty()) return refuse("at least one argument must precede /", current.range);
        advance();
        seen_slash = true;
        // The slash acts backwards. In `lambda a, b, /, c: 0` both a and b were stored as regular
        // parameters and change their kind here, while c is read later and stays regular.
        for (Parameter& parameter : parameters) parameter.kind = ParameterKind::PositionalOnly;
      } else if (current.kind == TokenKind::Star) {
        if (seen_star) return refuse("* argument may appear only once", current.range);
        advance();
        seen_star = true;
        if (kind() == TokenKind::Name) {
          parameters.push_back(parameter(advance(), ParameterKind::VarPositional, lambda.names));
          if (kind() == TokenKind::Equal) return refuse("var-positional argument cannot have default value", token().range);
        } else {
          bare_star_open = true;
        }
      } else if (current.kind == TokenKind::DoubleStar) {
        advance();
        const Token name = expect(TokenKind::Name);
        if (failed()) return false;
        parameters.push_back(parameter(name, ParameterKind::VarKeyword, lambda.names));
        if (kind() == TokenKind::Equal) return refuse("var-keyword argument cannot have default value", token().range);
        seen_var_keyword = true;
      } else if (current.kind == TokenKind::Name) {
        advance();
        // The parameter stays out of the vector until its default has been read, so the vector's
        // size is still its own place when first_default is set: `lambda a, b=1: 0` gives 1.
        Parameter named =
            parameter(current, seen_star ? ParameterKind::KeywordOnly : ParameterKind::Regular, lambda.names);
        if (accept(TokenKind::Equal)) {
          // Three frames a level of defaults, lambda x=lambda x=...: it counts twice.
          const DepthGuard guard(*this);
          named.default_value = parse_expression();
          // Places fit 32 bits: each parameter is a name in the text, shorter than kMaxTextSize.
          if (!seen_default) first_default = static_cast<std::uint32_t>(parameters.size());
          seen_default = true;
        } else if (seen_default && !seen_star) {
          // Parameters after a star are passed by keyword and may lack a default: `lambda a=1, *,
          // b: 0` is accepted, `lambda a=1, b: 0` is not.
          return refuse("parameter without a default follows parameter with a default", current.range);
        }
        // Only a plain name answers a bare star. `lambda *, **k: 0` leaves the flag set and is
        // refused after the loop.
        bare_star_open = false;
        parameters.push_back(named);
      } else {
        return refuse("invalid syntax", current.range);
      }
      // A trailing comma is fine: the loop then finds the colon and ends.
      if (failed() || !accept(TokenKind::Comma)) break;
    }
    if (failed()) return false;
    if (!seen_default) first_default = static_cast<std::uint32_t>(parameters.size());
    if (bare_star_open) return refuse("named arguments must follow bare *", token().range);
    const Token colon = expect(TokenKind::Colon);
    if (failed()) return false;
    // In a replacement field that colon starts the format spec.
    if (kind() == TokenKind::FStringMiddle || kind() == TokenKind::TStringMiddle || kind() == TokenKind::Rbrace) {
      return refuse("f-string: lambda expressions are not allowed without parentheses", {keyword.range.start, colon.range.end});
    }
    return true;
  }

  NOINLINE NodeId parse_yield() {
    const Token keyword = advance();
    if (accept(TokenKind::From)) {
      const NodeId value = parse_expression();
      if (failed()) return kNoNode;
      return make<YieldFrom>(keyword.range.start, outer(value).end, value);
    }
    // A yield without a value ends with its keyword. Starred items are tested for apart, because
    // starts_expression does not count a star.
    if (!starts_expression(kind()) && kind() != TokenKind::Star) {
      return make<Yield>(keyword.range.start, keyword.range.end);
    }
    const NodeId value = parse_expressions(true);
    if (failed()) return kNoNode;
    return make<Yield>(keyword.range.start, outer(value).end, value);
  }

  // ----- calls and subscripts

  NOINLINE NodeId parse_call(NodeId function) {
    const Token open = advance();
    const ListCount count = count_list_ahead();
    std::vector<NodeId> arguments;
    std::vector<Keyword> keywords;
    // For f(a, k=1, **d) the count is 3 items and 2 keywords, which leaves room for 1 positional
    // argument. Text such as f(a=1=2) counts 1 item and 2 keywords; the min keeps the subtraction
    // from wrapping below zero.
    arguments.reserve(count.items - std::min(count.items, count.keywords));
    keywords.reserve(count.keywords);
    if (count.keywords > 0) reserve_keyword_names(count.bytes);
    bool seen_keyword = false;
    bool seen_unpacked_keywords = false;
    while (kind() != TokenKind::Rpar) {
      const Token current = token();
      if (current.kind == TokenKind::Star) {
        advance();
        const NodeId value = parse_expression();
        if (failed()) return kNoNode;
        // A star may follow k=1 but not **d, so only the flag for unpacked keywords matters here.
        if (seen_unpacked_keywords) {
          return fail("iterable argument unpacking follows keyword argument unpacking", {current.range.start, outer(value).end});
        }
        arguments.push_back(make<Starred>(current.range.start, outer(value).end, value));
      } else if (current.kind == TokenKind::DoubleStar) {
        advance();
        const NodeId value = parse_expression();
        if (failed()) return kNoNode;
        // An unpacked mapping has a name of size 0, by which the layout knows to write `**`; its
        // start is merely the current end of the shared names.
        const auto unnamed = static_cast<std::uint32_t>(tree_.keyword_names.size());
        keywords.push_back(Keyword{unnamed, 0, {current.range.start, outer(value).end}, value});
        seen_unpacked_keywords = true;
      } else if (current.kind == TokenKind::Name && kind(1) == TokenKind::Equal) {
        advance();
        advance();
        // The name is stored before the value is read. Calls inside the value add their own names
        // after it, which does no harm because each keyword has its own start and size.
        Keyword named = named_keyword(current);
        named.value = parse_expression();
        if (failed()) return kNoNode;
        // The range began as that of the name alone and now reaches to the end of the value,
        // parentheses included.
        named.range.end = outer(named.value).end;
        keywords.push_back(named);
        seen_keyword = true;
      } else {
        const NodeId argument = parse_named_expression();
        if (failed()) return kNoNode;
        const ByteRange argument_range = outer(argument);
        // A name directly before `=` was taken as a keyword above, so what stands on the left here
        // is another expression, as in f(a.b=1).
        if (kind() == TokenKind::Equal) {
          return fail("expression cannot contain assignment, perhaps you meant \"==\"?",
                      {argument_range.start, token().range.end});
        }
        // This comes before the tests of order because a generator without parentheses is refused
        // next to other arguments anyway, with a message of its own.
        if (at_comprehension()) return parse_generator_argument(function, open, argument, arguments, keywords);
        // Tested before seen_keyword so that f(k=1, **d, a), where both flags are set, gets the
        // message about unpacking.
        if (seen_unpacked_keywords) return fail("positional argument follows keyword argument unpacking", argument_range);
        if (seen_keyword) return fail("positional argument follows keyword argument", argument_range);
        arguments.push_back(argument);
      }
      if (!accept(TokenKind::Comma)) break;
    }
    const Token close = expect_closing(TokenKind::Rpar);
    if (failed()) return kNoNode;
    // Several keywords could repeat a name, which Python's compiler refuses, so the call is marked
    // without comparing them; a single one is only checked for __debug__.
    if (keywords.size() > 1) suspect_node_being_read();
    if (keywords.size() == 1) suspect_binding(tree_.name_of(keywords.front()));
    return make<Call>(outer(function).start, close.range.end, function, std::move(arguments), std::move(keywords));
  }

  // A keyword named by the token, its name added to the tree's keyword names; its value still to come.
  Keyword named_keyword(const Token& name) {
    const std::string normalised = identifier(name);
    std::string& names = tree_.keyword_names;
    // Names fit 32 bits: they are as long as the text or, normalised, a few times longer.
    const auto start = static_cast<std::uint32_t>(names.size());
    names += normalised;
    return Keyword{start, static_cast<std::uint32_t>(normalised.size()), name.range, kNoNode};
  }

  // Room for `bytes` more keyword names, growing by at least half: the names of every call of the
  // text share one array.
  void reserve_keyword_names(std::size_t bytes) {
    std::string& names = tree_.keyword_names;
    // Reserving just the bytes asked for could copy the whole array at each call of a long text.
    // With 25 of 30 bytes used and 10 wanted, 35 would do, but 45 are reserved.
    if (names.capacity() - names.size() < bytes) names.reserve(std::max(names.size() + bytes, names.capacity() * 3 / 2));
  }

  // f(x for x in y): a generator may go without its own parentheses only as the sole argument.
  NOINLINE NodeId parse_generator_argument(NodeId function, const Token& open, NodeId element, const std::vector<NodeId>& arguments,
                                  const std::vector<Keyword>& keywords) {
    const std::uint32_t start = outer(element).start;
    std::vector<Comprehension> generators = parse_comprehension_clauses();
    if (failed()) return kNoNode;
    // The closer must come at once: even a trailing comma, f(x for x in y,), is refused.
    if (!arguments.empty() || !keywords.empty() || kind() != TokenKind::Rpar) {
      return fail("Generator expression must be parenthesized", {start, last_end_});
    }
    const Token close = advance();
    // The generator borrows the parentheses of the call as its range while its flag says false.
    // call_suffix in the layout recognises this form by the two together and writes one pair
    // instead of two.
    const NodeId generator =
        make<GeneratorExpression>(open.range.start, close.range.end, element, std::move(generators), false);
    return make<Call>(outer(function).start, close.range.end, function, std::vector<NodeId>{generator},
                      std::vector<Keyword>{});
  }

  NOINLINE NodeId parse_subscript(NodeId value) {
    advance();
    const NodeId index = parse_slices();
    const Token close = expect_closing(TokenKind::Rsqb);
    if (failed()) return kNoNode;
    return make<Subscript>(outer(value).start, close.range.end, value, index);
  }

  NOINLINE NodeId parse_slices() {
    const NodeId first = parse_slice_item();
    if (failed()) return kNoNode;
    if (kind() != TokenKind::Comma) {
      // a[b] has b itself as its index, while a[b,] has a tuple of one. A starred index needs the
      // tuple even without a comma.
      if (kind_of(first) != NodeKind::Starred) return first;
      return make<TupleDisplay>(outer(first).start, outer(first).end, std::vector<NodeId>{first}, false);  // a[*b]
    }
    std::vector<NodeId> elements{first};
    while (accept(TokenKind::Comma)) {
      if (kind() == TokenKind::Rsqb) break;
      elements.push_back(parse_slice_item());
      if (failed()) return kNoNode;
    }
    return make<TupleDisplay>(outer(first).start, last_end_, std::move(elements), false);
  }

  NodeId parse_slice_item() {
    const Token first = token();
    if (first.kind == TokenKind::Star) {
      advance();
      const NodeId value = parse_expression();
      if (failed()) return kNoNode;
      return make<Starred>(first.range.start, outer(value).end, value);
    }
    NodeId lower = kNoNode;
    if (first.kind != TokenKind::Colon) {
      lower = parse_named_expression();
      // No colon follows, so the expression is a plain index and not the lower bound of a slice.
      if (failed() || kind() != TokenKind::Colon) return lower;
      // A named expression may be an index but not a bare bound: a[x := 1] is accepted, a[x :=
      // 1:2] is not, and a[(x := 1):2] is.
      if (kind_of(lower) == NodeKind::NamedExpression && !tree_.nodes[lower].parenthesized()) return unexpected();
    }
    advance();
    // kNoNode stands both for a bound left out, as in a[:], and for one that failed to parse, so
    // failed() has to be asked before the slice is made.
    const auto bound = [this] { return starts_expression(kind()) ? parse_expression() : kNoNode; };
    const NodeId upper = bound();
    NodeId step = kNoNode;
    if (!failed() && accept(TokenKind::Colon)) step = bound();
    if (failed()) return kNoNode;
    // last_end_ covers a colon with nothing after it: in a[1:] the slice runs from 2 to 4.
    return make<Slice>(first.range.start, last_end_, lower, upper, step);
  }

  // ----- strings

  NOINLINE NodeId parse_strings() {
    const std::uint32_t start = token().range.start;
    std::vector<FormattedPart> parts;
    bool any_bytes = false;
    bool any_format = false;
    bool any_template = false;
    while (!failed()) {
      const TokenKind k = kind();
      if (k == TokenKind::String) {
        parts.push_back(parse_plain_string());
        any_bytes = any_bytes || parts.back().written.prefix.bytes;
      } else if (k == TokenKind::FStringStart || k == TokenKind::TStringStart) {
        parts.push_back(parse_formatted_string());
        any_format = any_format || k == TokenKind::FStringStart;
        any_template = any_template || k == TokenKind::TStringStart;
      } else {
        break;
      }
    }
    if (failed()) return kNoNode;
    const std::uint32_t end = last_end_;
    // This method is entered at a string token, so there is at least one part and neither all_of
    // is true merely for want of parts.
    const bool all_bytes = std::all_of(parts.begin(), parts.end(), [](const FormattedPart& p) { return p.written.prefix.bytes; });
    const bool all_template =
        std::all_of(parts.begin(), parts.end(), [](const FormattedPart& p) { return p.written.prefix.template_; });
    // Mixing with t-strings is tested first, so a t-string beside a bytes literal gets this
    // message and not the one about bytes.
    if (any_template && !all_template) return fail("cannot mix t-string literals with string or bytes literals", {start, end});
    if (any_bytes && !all_bytes) return fail("cannot mix bytes and nonbytes literals", {start, end});
    if (any_template) return make<TString>(start, end, std::move(parts));
    if (any_format) return make<FString>(start, end, std::move(parts));
    std::string value;
    std::vector<StringPart> written;
    written.reserve(parts.size());
    for (FormattedPart& part : parts) {
      value += part.value;
      written.push_back(part.written);
    }
    if (all_bytes) return make<BytesLiteral>(start, end, std::move(value), std::move(written));
    return make<StringLiteral>(start, end, std::move(value), std::move(written));
  }

  NOINLINE FormattedPart parse_plain_string() {
    const Token current = advance();
    const std::string_view source = text_of(current);
    const StringShape shape = read_string_shape(source);
    const std::uint32_t quotes = shape.triple ? 3 : 1;
    // The body lies between the quotes. For b'ab' at offset 10 the token ends at 15; with a prefix
    // of 1 and one quote the body starts at 12 and is 15 - 1 - 12 = 2 bytes long.
    const std::uint32_t body_start = current.range.start + shape.prefix_length + quotes;
    FormattedPart part{StringPart{current.range, shape.prefix, shape.quote, shape.triple}, {}, {}};
    const std::string_view body = text_.substr(body_start, current.range.end - quotes - body_start);
    if (std::optional<SyntaxError> error = decode_literal_text(part.value, body, body_start, shape.prefix, false)) {
      fail(std::move(error->description), error->range);
    }
    return part;
  }

  NOINLINE FormattedPart parse_formatted_string() {
    const Token start = advance();
    const StringShape shape = read_string_shape(text_of(start));
    FormattedPart part{StringPart{start.range, shape.prefix, shape.quote, shape.triple}, {}, {}};
    const TokenKind end_kind = shape.prefix.template_ ? TokenKind::TStringEnd : TokenKind::FStringEnd;
    parse_fstring_elements(part.elements, shape.prefix);
    const Token end = expect(end_kind);
    // The range began as that of the opening token and is stretched over the closing quotes, so
    // the part covers the whole string with its fields.
    part.written.range.end = end.range.end;
    return part;
  }

  // Literal text and replacement fields, up to the end of the string or of a format spec.
  void parse_fstring_elements(std::vector<FStringElement>& elements, const StringPrefix& prefix) {
    const TokenKind middle = prefix.template_ ? TokenKind::TStringMiddle : TokenKind::FStringMiddle;
    while (!failed()) {
      if (kind() == middle) {
        const Token literal = advance();
        FStringElement element;
        element.range = literal.range;
        if (std::optional<SyntaxError> error =
                decode_literal_text(element.literal, text_of(literal), literal.range.start, prefix, true)) {
          fail(std::move(error->description), error->range);
        }
        elements.push_back(std::move(element));
      } else if (kind() == TokenKind::Lbrace) {
        parse_replacement_field(elements, prefix);
      } else {
        // Whatever is neither literal text nor a field ends the elements. It is not consumed:
        // parse_formatted_string expects the end of the string there, parse_replacement_field a
        // closing brace.
        return;
      }
    }
  }

  NOINLINE void parse_replacement_field(std::vector<FStringElement>& elements, const StringPrefix& prefix) {
    const Token open = advance();
    const TokenKind first = kind();
    // A field with nothing before its `}`, `!`, `:` or `=` gets a message that names that sign,
    // where the expression methods would only say invalid syntax.
    if (first == TokenKind::Rbrace || first == TokenKind::Exclamation || first == TokenKind::Colon ||
        first == TokenKind::Equal) {
      fail(fmt::format("f-string: valid expression required before '{}'", text_of(token())), {open.range.start, token().range.end});
      return;
    }
    FStringElement field;
    field.is_field = true;
    field.expression = first == TokenKind::Yield ? parse_yield() : parse_expressions(true);
    if (failed()) return;
    if (kind() == TokenKind::Equal) {
      advance();
      // The `=` has been taken, so the text runs from after the brace to the next token and keeps
      // the blanks on both sides: f"{ x = }" gives " x = ".
      field.debug_text = normalized_line_breaks(text_.substr(open.range.end, token().range.start - open.range.end));
    }
    if (kind() == TokenKind::Exclamation) {
      const Token bang = advance();
      if (kind() != TokenKind::Name) {
        fail("f-string: missing conversion character", {bang.range.start, token().range.end});
        return;
      }
      // A blank after the mark is refused: f"{x! r}" fails where f"{x!r}" passes.
      if (token().range.start != bang.range.end) {
        fail("f-string: conversion type must come right after the exclamation mark", {bang.range.start, token().range.end});
        return;
      }
      const std::string_view letter = text_of(token());
      if (letter != "s" && letter != "r" && letter != "a") {
        fail(fmt::format("f-string: invalid conversion character '{}': expected 's', 'r', or 'a'", letter), token().range);
        return;
      }
      // The letter is known to be one of three single characters. The cast needs the values of
      // Conversion to be the codes of those characters.
      field.conversion = static_cast<Conversion>(letter[0]);
      advance();
    }
    if (accept(TokenKind::Colon)) {
      field.has_format_spec = true;
      // A format spec can hold fields of its own, as in f"{x:{width}}", so it is read by the
      // method that reads the string itself.
      parse_fstring_elements(field.format_spec, prefix);
      if (failed()) return;
    }
    if (kind() != TokenKind::Rbrace) {
      fail("f-string: expecting '}'", token().range);
      return;
    }
    field.range = {open.range.start, advance().range.end};
    // A starred item without a comma, f"{*a}", parses here but is left for the check of what the
    // compiler refuses; with a comma it would sit in a tuple.
    if (kind_of(field.expression) == NodeKind::Starred) suspect_node_being_read();
    elements.push_back(std::move(field));
  }

  std::string_view text_;
  std::vector<Token> significant_;
  ExpressionMode mode_;
  const std::size_t most_height_;  // the most a tree may be high
  std::size_t max_integer_digits_;
  std::size_t pos_ = 0;
  // End of the last token taken by advance(), wherever the lookahead may reach.
  std::uint32_t last_end_ = 0;
  // The number of DepthGuards alive.
  int depth_ = 0;
  Expression tree_;
  std::vector<std::uint16_t> heights_;  // by node, once the tree has more nodes than a tree may be high
  NodeId first_too_high_ = kNoNode;
  std::optional<SyntaxError> error_;
};

// Moves the tokens the grammar reads to the front of `tokens`, in their order, drops the rest, and
// gives the ranges of the comments among them.
std::vector<ByteRange> drop_trivia(std::vector<Token>& tokens) {
  std::vector<ByteRange> comments;
  Token* const first = tokens.data();
  const Token* const last = first + tokens.size();
  // `kept` runs behind or level with `token`, so a write lands only on a slot that has been read
  // already, and no second vector is needed.
  Token* kept = first;
  for (const Token* token = first; token != last; ++token) {
    if (token->kind == TokenKind::Comment) comments.push_back(token->range);
    if (!is_trivia(token->kind)) *kept++ = *token;
  }
  tokens.resize(static_cast<std::size_t>(kept - first));
  return comments;
}

std::expected<Expression, SyntaxError> parse_significant(std::string_view text, std::vector<Token> tokens,
                                                         ExpressionMode mode, const HostPython& host) {
  std::vector<ByteRange> comments = drop_trivia(tokens);
  // The tokens move into the parser; the comments had to be gathered before that, as the tree gets
  // them only after a successful parse.
  auto tree = Parser(text, std::move(tokens), mode, host.max_integer_digits).run();
  if (!tree) return std::unexpected(std::move(tree.error()));
  tree->comments = std::move(comments);
  return tree;
}

}  // namespace

// Each entry asks for room before the tokenizer, whose frames come before the parser's first check.
std::expected<ParsedExpression, SyntaxError> parse_expression(std::string_view text, ExpressionMode mode) {
  if (stack_guard::exhausted()) return std::unexpected(stack_refusal({}));
  auto tokens = tokenize(text, mode);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  auto tree = parse_significant(text, *tokens, mode, HostPython{});  // a copy: the caller keeps every token
  if (!tree) return std::unexpected(std::move(tree.error()));
  // The tokens handed back still include the trivia, which the layout needs in order to place the
  // comments.
  return ParsedExpression{std::move(*tree), std::move(*tokens)};
}

// The enclosure matters to the tokenizer alone; the grammar is that of Eval mode, so a yield or a
// bare generator is refused here unless it has brackets of its own.
std::expected<Expression, SyntaxError> parse_expression(std::string_view text, Enclosure enclosure,
                                                        const HostPython& host) {
  if (stack_guard::exhausted()) return std::unexpected(stack_refusal({}));
  auto tokens = tokenize(text, enclosure);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  // Nothing else reads the tokens: the trivia are dropped in place instead of the rest copied out.
  return parse_significant(text, std::move(*tokens), ExpressionMode::Eval, host);
}

}  // namespace python_syntax
