#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "python_syntax/byte_range.h"
#include "python_syntax/string_literal.h"

namespace python_syntax {

// An expression tree lives in one arena, `Expression::nodes`, and nodes refer to their
// children by index. So a rewrite replaces a node in place (`tree[id].data = Call{...}`, or a
// whole `Node`) and builds new nodes with `tree.add(...)`; nothing is freed node by node, and
// destroying a tree of any shape takes no recursion. Adding nodes may move the arena: keep
// `NodeId`s, not references to nodes, across a call of `add`.
using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFF;  // an absent optional child

enum class BooleanOperator : std::uint8_t { And, Or };
enum class BinaryOperator : std::uint8_t {
  Add, Sub, Mult, MatMult, Div, Mod, Pow, LShift, RShift, BitOr, BitXor, BitAnd, FloorDiv
};
enum class UnaryOperator : std::uint8_t { Invert, Not, UAdd, USub };
enum class CompareOperator : std::uint8_t { Eq, NotEq, Lt, LtE, Gt, GtE, Is, IsNot, In, NotIn };

// The operator as written in source ("+", "not in").
std::string_view operator_text(BooleanOperator op);
std::string_view operator_text(BinaryOperator op);
std::string_view operator_text(UnaryOperator op);
std::string_view operator_text(CompareOperator op);

// ----- payloads, one per node kind, in the order of `NodeKind`

struct BooleanOperation {
  BooleanOperator op;
  std::vector<NodeId> values;  // two or more: a or b or c is one operation
};

struct NamedExpression {  // target := value
  NodeId target;          // a Name
  NodeId value;
};

struct BinaryOperation {
  NodeId left;
  BinaryOperator op;
  NodeId right;
};

struct UnaryOperation {
  UnaryOperator op;
  NodeId operand;
};

enum class ParameterKind : std::uint8_t { PositionalOnly, Regular, VarPositional, KeywordOnly, VarKeyword };

// A lambda of tens of thousands of parameters is read through by every pass after the parser:
// a parameter is 24 bytes, its name kept with the others in its lambda's `names`.
struct Parameter {
  std::uint32_t name_start;  // in the lambda's `names`; they fit 32 bits, as the text does
  std::uint32_t name_size;
  ByteRange range;  // of the name as written
  NodeId default_value = kNoNode;
  ParameterKind kind = ParameterKind::Regular;
};

struct Lambda {
  std::vector<Parameter> parameters;  // in source order; `/` and a bare `*` are implied by the kinds
  // The parameters' names, NFKC-normalised, one after another (a vector: a string would make
  // every node larger).
  std::vector<char> names;
  NodeId body;
  // No parameter before this one has a default: walks for the defaults start here, so that a
  // lambda of many parameters and no default is not read through for them. 0 reads them all.
  std::uint32_t first_default = 0;

  std::string_view name_of(const Parameter& parameter) const {
    return {names.data() + parameter.name_start, parameter.name_size};
  }
};

struct Conditional {  // body if test else orelse
  NodeId test;
  NodeId body;
  NodeId orelse;
};

struct DictItem {
  NodeId key;  // kNoNode for **value
  NodeId value;
};

struct DictDisplay {
  std::vector<DictItem> items;
};

struct SetDisplay {
  std::vector<NodeId> elements;
};

// One `for ... in ... if ...` clause of a comprehension.
struct Comprehension {
  NodeId target;
  NodeId iterable;
  std::vector<NodeId> conditions;
  bool is_async = false;
};

struct ListComprehension {
  NodeId element;
  std::vector<Comprehension> generators;
};

struct SetComprehension {
  NodeId element;
  std::vector<Comprehension> generators;
};

struct DictComprehension {
  NodeId key;
  NodeId value;
  std::vector<Comprehension> generators;
};

struct GeneratorExpression {
  NodeId element;
  std::vector<Comprehension> generators;
  // False for the sole argument of a call, f(x for x in y), whose parentheses are the call's
  // (its range then spans them, as in Python's own tree).
  bool parenthesized = true;
};

struct Await {
  NodeId value;
};

struct Yield {
  NodeId value = kNoNode;  // kNoNode for a bare yield
};

struct YieldFrom {
  NodeId value;
};

struct Comparison {  // left op[0] comparators[0] op[1] comparators[1] ...
  NodeId left;
  std::vector<CompareOperator> operators;
  std::vector<NodeId> comparators;
};

// A call of tens of thousands of keywords is read through by every pass after the parser: a
// keyword is 20 bytes, its name kept with the others in the tree's `keyword_names`.
struct Keyword {
  std::uint32_t name_start;  // in the tree's `keyword_names`; they fit 32 bits, as the text does
  std::uint32_t name_size;   // 0 for **value
  ByteRange range;           // name=value, or **value
  NodeId value;
};

struct Call {
  NodeId function;
  std::vector<NodeId> arguments;  // positional ones, starred included, in source order
  std::vector<Keyword> keywords;  // keyword ones, **unpacking included, in source order
};

// How one string of an implicit concatenation is written.
struct StringPart {
  ByteRange range;  // prefix and quotes included
  StringPrefix prefix;
  char quote = '\'';
  bool triple = false;
};

enum class Conversion : char { None = 0, Str = 's', Repr = 'r', Ascii = 'a' };

// A piece of an f- or t-string, or of a format spec: literal text or a replacement field.
struct FStringElement {
  ByteRange range;  // literal: its source text; field: from `{` to `}`
  bool is_field = false;
  std::string literal;          // literal: the value, escapes decoded and {{ as {
  NodeId expression = kNoNode;  // field
  // For a self-documenting field {expr=}: the text from after `{` up to the conversion, spec
  // or `}` (so "x = " for {x = }); empty otherwise.
  std::string debug_text;
  Conversion conversion = Conversion::None;
  bool has_format_spec = false;  // {x:} has an empty spec
  std::vector<FStringElement> format_spec;
};

// One written string of an f-string or t-string value: a plain string (`elements` empty and
// `value` its value), or an f- or t-string (`elements` its pieces).
struct FormattedPart {
  StringPart written;
  std::string value;
  std::vector<FStringElement> elements;
};

struct FString {
  std::vector<FormattedPart> parts;  // f-strings and plain strings, in source order
};

struct TString {
  std::vector<FormattedPart> parts;  // t-strings only
};

struct StringLiteral {
  std::string value;               // of all parts together (see `decode_literal_text`)
  std::vector<StringPart> parts;   // empty for a literal built by a rewrite
};

struct BytesLiteral {
  std::string value;
  std::vector<StringPart> parts;
};

enum class NumberKind : std::uint8_t { Integer, Float, Complex };

struct NumberLiteral {
  NumberKind kind;
  std::string text;  // as written: 0x_FF, 1_000.5e-3, 2j
};

struct BooleanLiteral {
  bool value;
};

struct NoneLiteral {};

struct EllipsisLiteral {};

struct Attribute {
  NodeId value;
  std::string name;  // NFKC-normalised
  ByteRange name_range;
};

struct Subscript {
  NodeId value;
  NodeId index;  // a Slice, a tuple of slices, or any expression
};

struct Starred {
  NodeId value;
};

struct Name {
  std::string id;  // NFKC-normalised; the text as written is the source at the node's range
};

struct ListDisplay {
  std::vector<NodeId> elements;
};

struct TupleDisplay {
  std::vector<NodeId> elements;
  bool parenthesized = true;  // written in its own parentheses; false for a, b
};

struct Slice {
  NodeId lower = kNoNode;
  NodeId upper = kNoNode;
  NodeId step = kNoNode;
};

// Produced only by IPython's escape syntax, which this parser never reads; it exists so that
// the kinds keep their numbers.
struct IpyEscapeCommand {
  std::string value;
};

// The node kinds, numbered from 0 in this fixed order (messages show the number).
enum class NodeKind : std::uint8_t {
  BooleanOperation,
  NamedExpression,
  BinaryOperation,
  UnaryOperation,
  Lambda,
  Conditional,
  DictDisplay,
  SetDisplay,
  ListComprehension,
  SetComprehension,
  DictComprehension,
  GeneratorExpression,
  Await,
  Yield,
  YieldFrom,
  Comparison,
  Call,
  FString,
  TString,
  StringLiteral,
  BytesLiteral,
  NumberLiteral,
  BooleanLiteral,
  NoneLiteral,
  EllipsisLiteral,
  Attribute,
  Subscript,
  Starred,
  Name,
  ListDisplay,
  TupleDisplay,
  Slice,
  IpyEscapeCommand,
};

// The payload alternatives follow `NodeKind`, so `data.index()` is the kind's number.
using NodeData =
    std::variant<BooleanOperation, NamedExpression, BinaryOperation, UnaryOperation, Lambda, Conditional, DictDisplay,
                 SetDisplay, ListComprehension, SetComprehension, DictComprehension, GeneratorExpression, Await, Yield,
                 YieldFrom, Comparison, Call, FString, TString, StringLiteral, BytesLiteral, NumberLiteral,
                 BooleanLiteral, NoneLiteral, EllipsisLiteral, Attribute, Subscript, Starred, Name, ListDisplay,
                 TupleDisplay, Slice, IpyEscapeCommand>;

// The kind's name as debug forms show it ("BooleanOperation").
std::string_view node_kind_name(NodeKind kind);

struct Node {
  NodeData data;
  // The node's own source, as Python reports it: grouping parentheses around the node are
  // excluded, while the brackets of a display, a call or a parenthesised tuple are its own.
  ByteRange range;
  // `range` widened to the outermost grouping parentheses around the node; equal to `range`
  // when there are none.
  ByteRange outer_range;

  NodeKind kind() const { return static_cast<NodeKind>(data.index()); }
  bool parenthesized() const { return outer_range.start != range.start; }
};

struct Expression {
  std::vector<Node> nodes;
  NodeId root = kNoNode;
  // The `#` comments of the parsed text in order, each from its `#` to the end of its line;
  // no node holds them and the printer leaves them out.
  std::vector<ByteRange> comments;
  // Set by the parser when it reads the parts of a node that can hold an error Python's
  // compiler finds (a lambda of several parameters, a call of several keywords, a comprehension
  // target other than a plain name, a starred replacement field, a binding of __debug__), to
  // the number of nodes made before the first such: each of them is made later, with an id at
  // least this. kNoNode without one, and find_compile_error has nothing to look for.
  NodeId may_not_compile_from = kNoNode;
  // Set by the parser when a name, parameter or keyword is written with a character beyond
  // ASCII: only then can an identifier be one that an older Python cannot read.
  bool non_ascii_names = false;
  // The names of the calls' keywords, NFKC-normalised, one after another: a call's node has no
  // room for an array of its own.
  std::string keyword_names;

  Node& operator[](NodeId id) { return nodes.at(id); }
  const Node& operator[](NodeId id) const { return nodes.at(id); }

  // The keyword's name; empty for **value.
  std::string_view name_of(const Keyword& keyword) const {
    return {keyword_names.data() + keyword.name_start, keyword.name_size};
  }

  // Appends a node (not parenthesised) and returns its id.
  NodeId add(NodeData data, ByteRange range);
};

// Builders for the nodes a rewrite makes most.
NodeId add_name(Expression& tree, std::string id, ByteRange range);
NodeId add_string(Expression& tree, std::string value, ByteRange range);  // printed in single quotes where possible
NodeId add_integer(Expression& tree, std::uint64_t value, ByteRange range);
NodeId add_none(Expression& tree, ByteRange range);

// An operator chain such as a + b - c is one level of nesting however long it is: its links are
// the left operands that are unparenthesised operations of the same precedence (** never
// chains). Every walk reads a chain in a loop, so only real nesting costs it stack. The left
// operand of `operation` when it is the next link, else kNoNode.
NodeId chained_left(const Expression& tree, const BinaryOperation& operation);

// The other chains are one level of nesting too, as in Python (whose tokenizer counts only
// brackets): - - x, not not x (a `not` only under another), a.b(c)[d], lambda: lambda: x, and
// on the right a ** b ** c and a if b else c if d else e.
// The child of `node` that is the next link of its chain (an unparenthesised operand, object
// or body of the same kind), else kNoNode; for an operator chain, `chained_left`.
NodeId chain_link(const Expression& tree, const Node& node);

// Whether the node is a power, a ** b.
bool is_power(const Node& node);

// The object of an attribute, call or subscript (the call's function), else kNoNode.
NodeId postfix_object(const Node& node);

// The links of the chains a walk is inside, innermost last, for a walk that reads a chain's
// links from the innermost out: a chain pushes its links and takes them off again before the
// chain around it takes the next of its own. The first few stay in place, so a walk of the
// usual short chains allocates nothing.
template <class T>
class LinkStack {
 public:
  std::size_t size() const { return size_; }

  void push(T link) {
    if (size_ < near_.size()) {
      near_[size_] = link;
    } else {
      far_.push_back(link);
    }
    ++size_;
  }

  T pop() {
    --size_;
    if (size_ < near_.size()) return near_[size_];
    const T link = far_.back();
    far_.pop_back();
    return link;
  }

 private:
  std::array<T, 16> near_{};
  std::vector<T> far_;
  std::size_t size_ = 0;
};

// Calls `visit(NodeId)` for every direct child of `node` (optional children only when
// present), in source order except that a call's keyword arguments come after all its
// positional ones; the expressions of replacement fields in f- and t-strings and in their
// format specs included.
template <class Visit>
void for_each_child(const Node& node, Visit&& visit);

// ----- implementation of for_each_child

namespace detail {

template <class Visit>
void visit_if_present(NodeId id, Visit& visit) {
  if (id != kNoNode) visit(id);
}

template <class Visit>
void visit_elements(const std::vector<FStringElement>& elements, Visit& visit) {
  for (const FStringElement& element : elements) {
    if (!element.is_field) continue;
    visit(element.expression);
    visit_elements(element.format_spec, visit);  // specs nest at most three fields deep
  }
}

template <class Visit>
void visit_generators(const std::vector<Comprehension>& generators, Visit& visit) {
  for (const Comprehension& generator : generators) {
    visit(generator.target);
    visit(generator.iterable);
    for (NodeId condition : generator.conditions) visit(condition);
  }
}

}  // namespace detail

template <class Visit>
void for_each_child(const Node& node, Visit&& visit) {
  std::visit(
      [&](const auto& data) {
        using T = std::decay_t<decltype(data)>;
        if constexpr (std::is_same_v<T, BooleanOperation>) {
          for (NodeId value : data.values) visit(value);
        } else if constexpr (std::is_same_v<T, NamedExpression>) {
          visit(data.target);
          visit(data.value);
        } else if constexpr (std::is_same_v<T, BinaryOperation>) {
          visit(data.left);
          visit(data.right);
        } else if constexpr (std::is_same_v<T, UnaryOperation>) {
          visit(data.operand);
        } else if constexpr (std::is_same_v<T, Lambda>) {
          for (std::size_t i = data.first_default; i < data.parameters.size(); ++i) {
            detail::visit_if_present(data.parameters[i].default_value, visit);
          }
          visit(data.body);
        } else if constexpr (std::is_same_v<T, Conditional>) {
          visit(data.body);
          visit(data.test);
          visit(data.orelse);
        } else if constexpr (std::is_same_v<T, DictDisplay>) {
          for (const DictItem& item : data.items) {
            detail::visit_if_present(item.key, visit);
            visit(item.value);
          }
        } else if constexpr (std::is_same_v<T, SetDisplay> || std::is_same_v<T, ListDisplay> ||
                             std::is_same_v<T, TupleDisplay>) {
          for (NodeId element : data.elements) visit(element);
        } else if constexpr (std::is_same_v<T, ListComprehension> || std::is_same_v<T, SetComprehension> ||
                             std::is_same_v<T, GeneratorExpression>) {
          visit(data.element);
          detail::visit_generators(data.generators, visit);
        } else if constexpr (std::is_same_v<T, DictComprehension>) {
          visit(data.key);
          visit(data.value);
          detail::visit_generators(data.generators, visit);
        } else if constexpr (std::is_same_v<T, Await> || std::is_same_v<T, YieldFrom> || std::is_same_v<T, Starred>) {
          visit(data.value);
        } else if constexpr (std::is_same_v<T, Yield>) {
          detail::visit_if_present(data.value, visit);
        } else if constexpr (std::is_same_v<T, Comparison>) {
          visit(data.left);
          for (NodeId comparator : data.comparators) visit(comparator);
        } else if constexpr (std::is_same_v<T, Call>) {
          visit(data.function);
          for (NodeId argument : data.arguments) visit(argument);
          for (const Keyword& keyword : data.keywords) visit(keyword.value);
        } else if constexpr (std::is_same_v<T, FString> || std::is_same_v<T, TString>) {
          for (const FormattedPart& part : data.parts) detail::visit_elements(part.elements, visit);
        } else if constexpr (std::is_same_v<T, Attribute>) {
          visit(data.value);
        } else if constexpr (std::is_same_v<T, Subscript>) {
          visit(data.value);
          visit(data.index);
        } else if constexpr (std::is_same_v<T, Slice>) {
          detail::visit_if_present(data.lower, visit);
          detail::visit_if_present(data.upper, visit);
          detail::visit_if_present(data.step, visit);
        }
      },
      node.data);
}

}  // namespace python_syntax
