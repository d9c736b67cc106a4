#pragma once
// The syntax tree of one parse: every node in one array, in post-order (children before their
// parent, siblings in source order), each knowing where its subtree begins. A node's children
// are therefore the subtrees that tile [first, index): the last child is `index - 1`, and the
// one before a child `c` ends at `first(c) - 1`. No node points forward, so the parser emits each
// node when it has read it, and the cover grammar turns an expression into a pattern by changing
// kinds in place. Byte offsets into the parsed text on every node; 16 bytes a node, as a leaf
// keeps its datum (a name) where a parent keeps its subtree's start.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "javascript_syntax/scanner/token.h"

namespace javascript_syntax {

inline constexpr std::uint32_t kNone = UINT32_MAX;
inline constexpr std::uint32_t kNoName = UINT32_MAX;

enum class NodeKind : std::uint8_t {
  program,  // statements
  // Statements.
  expression_statement,  // expression
  variable_declaration,  // declarators; aux: DeclarationKind
  variable_declarator,   // target, initializer?; flags: has_initializer
  function_declaration,  // a function (see function_expression)
  class_declaration,     // a class (see class_expression)
  block,                 // statements
  empty_statement,
  if_statement,         // test, consequent, alternate?; flags: has_else
  for_statement,        // initializer?, test?, update?, body; flags: has_initializer, has_test, has_update
  for_in_statement,     // left, right, body
  for_of_statement,     // left, right, body; flags: is_await
  while_statement,      // test, body
  do_while_statement,   // body, test
  continue_statement,   // data: the label's name or kNoName
  break_statement,      // data: the label's name or kNoName
  return_statement,     // argument?
  switch_statement,     // discriminant, cases
  switch_case,          // test?, statements; flags: is_default
  labeled_statement,    // label (an identifier name with the label's name), body
  throw_statement,      // argument
  try_statement,        // block, handler?, finalizer?; flags: has_handler, has_finalizer
  catch_clause,         // parameter?, block; flags: has_parameter
  debugger_statement,
  import_declaration,   // specifiers, source, attributes?
  import_specifier,     // imported?, local; aux: ImportKind
  export_named,         // specifiers, source?, attributes?; flags: has_source
  export_specifier,     // local, exported?
  export_declaration,   // declaration
  export_default,       // expression or declaration
  export_all,           // exported?, source, attributes?
  import_attributes,    // keys and values, alternating
  // Functions and classes.
  function_expression,  // name?, parameters, body; flags: has_name, is_async, is_generator
  arrow_function,       // parameters, body; flags: is_async, expression_body
  method,               // parameters, body (its span starts at the parameters); flags: is_async, is_generator
  formal_parameters,    // patterns
  function_body,        // statements
  class_expression,     // name?, heritage?, body; flags: has_name, has_heritage
  class_body,           // members
  class_method,         // key, method; flags: is_static; aux: MethodKind
  class_field,          // key, value?; flags: is_static, has_value
  static_block,         // statements
  // Names.
  identifier_reference,  // data: name
  binding_identifier,    // data: name
  identifier_name,       // a property name, a name after `as`, an export name
  private_name,          // data: name (with its `#`)
  // Expressions.
  this_expression,
  super_keyword,
  null_literal,
  boolean_literal,
  number_literal,
  bigint_literal,
  string_literal,
  regexp_literal,
  template_literal,  // substitutions
  tagged_template,   // tag, template
  array_literal,     // elements (holes are left out)
  object_literal,    // properties and spread elements
  property,          // key, value | shorthand: name | shorthand with default: name, default; flags
  spread_element,    // argument
  computed_key,      // expression (its span holds the brackets)
  member_expression,             // object, property (an identifier name)
  private_member_expression,     // object, private name
  computed_member_expression,    // object, property
  call_expression,               // callee, arguments
  import_call,                   // specifier, options?
  new_expression,                // callee, arguments; flags: has_arguments
  meta_property,                 // aux: 0 new.target, 1 import.meta
  unary_expression,              // argument; aux: the operator's TokenKind
  update_expression,             // argument; aux: TokenKind; flags: is_prefix
  binary_expression,             // left, right; aux: TokenKind
  conditional_expression,        // test, consequent, alternate
  assignment_expression,         // target, value; aux: TokenKind
  sequence_expression,           // expressions
  parenthesized_expression,      // expression
  await_expression,              // argument
  yield_expression,              // argument?; flags: is_delegate, has_argument
  // Patterns: declarations bind binding identifiers, assignments write through references and
  // member expressions.
  object_pattern,      // pattern properties, rest?
  array_pattern,       // elements (holes are left out)
  pattern_property,    // key, value | shorthand: name | shorthand with default: name, default; flags
  rest_element,        // target
  assignment_pattern,  // target, default
  error,               // stands in for what a failed parse did not read
};

// Kinds that never have children: their node keeps a datum instead of a subtree start.
constexpr bool is_leaf(NodeKind kind) {
  switch (kind) {
    case NodeKind::identifier_reference:
    case NodeKind::binding_identifier:
    case NodeKind::identifier_name:
    case NodeKind::private_name:
    case NodeKind::this_expression:
    case NodeKind::super_keyword:
    case NodeKind::null_literal:
    case NodeKind::boolean_literal:
    case NodeKind::number_literal:
    case NodeKind::bigint_literal:
    case NodeKind::string_literal:
    case NodeKind::regexp_literal:
    case NodeKind::empty_statement:
    case NodeKind::debugger_statement:
    case NodeKind::continue_statement:
    case NodeKind::break_statement:
    case NodeKind::meta_property:
    case NodeKind::error: return true;
    default: return false;
  }
}

// Flag bits. Each kind uses the few that its comment names.
namespace node_flags {
inline constexpr std::uint8_t has_initializer = 1;
inline constexpr std::uint8_t has_test = 2;
inline constexpr std::uint8_t has_update = 4;
inline constexpr std::uint8_t has_else = 1;
inline constexpr std::uint8_t is_await = 1;
inline constexpr std::uint8_t is_default = 1;
inline constexpr std::uint8_t has_handler = 1;
inline constexpr std::uint8_t has_finalizer = 2;
inline constexpr std::uint8_t has_parameter = 1;
inline constexpr std::uint8_t has_source = 1;
inline constexpr std::uint8_t has_name = 1;
inline constexpr std::uint8_t is_async = 2;
inline constexpr std::uint8_t is_generator = 4;
inline constexpr std::uint8_t expression_body = 8;
inline constexpr std::uint8_t has_heritage = 2;
inline constexpr std::uint8_t is_static = 1;
inline constexpr std::uint8_t has_value = 2;
inline constexpr std::uint8_t is_optional = 1;        // `?.` right before this link of a chain
inline constexpr std::uint8_t in_optional_chain = 2;  // this link or one before it is optional
inline constexpr std::uint8_t has_arguments = 1;
inline constexpr std::uint8_t rest_then_comma = 1;  // an array or object literal with `...x,`
inline constexpr std::uint8_t is_prefix = 1;
inline constexpr std::uint8_t is_delegate = 1;
inline constexpr std::uint8_t has_argument = 2;
inline constexpr std::uint8_t escaped = 0x80;  // a name or string written with escapes
// Properties (of literals and patterns).
inline constexpr std::uint8_t shorthand = 1;
inline constexpr std::uint8_t has_default = 2;  // a shorthand with `= value`
inline constexpr std::uint8_t is_method = 4;
inline constexpr std::uint8_t is_getter = 8;
inline constexpr std::uint8_t is_setter = 16;
}  // namespace node_flags

enum class DeclarationKind : std::uint16_t { var_, let_, const_ };
enum class ImportKind : std::uint16_t { default_, namespace_, named };
enum class MethodKind : std::uint16_t { method, getter, setter, constructor };

struct Node {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t link = 0;  // a leaf's datum (data() below), or where a parent's subtree begins
  NodeKind kind = NodeKind::error;
  std::uint8_t flags = 0;
  std::uint16_t aux = 0;

  bool has(std::uint8_t flag) const { return (flags & flag) != 0; }
  std::uint32_t data() const { return link; }  // for a leaf only
};

static_assert(sizeof(Node) == 16);

// The values of the names written with escapes, each in a string of its own so that views into
// it stay valid while more are added. Most texts have none, and then it allocates nothing.
class DecodedNames {
 public:
  std::uint32_t add(std::string value) {
    values_.push_back(std::make_unique<std::string>(std::move(value)));
    return static_cast<std::uint32_t>(values_.size() - 1);
  }
  std::string_view operator[](std::uint32_t index) const { return *values_[index]; }

 private:
  std::vector<std::unique_ptr<std::string>> values_;
};

// The distinct names of one parse (identifier values, escapes decoded), each with a number.
class NameTable {
 public:
  // Room for about `names` names before the table grows.
  void reserve(std::size_t names);
  // The number of `value`, whose keyed hash is `hash`; a new one when the value is new.
  std::uint32_t intern(std::string_view value, std::uint64_t hash);
  std::string_view operator[](std::uint32_t name) const { return entries_[name].value; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string_view value;
    std::uint64_t hash;
  };
  void grow(std::size_t slots);
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // name + 1, or 0 for an empty slot
};

class Tree {
 public:
  std::vector<Node> nodes;
  NameTable names;
  DecodedNames decoded;
  std::uint32_t identifiers = 0;    // identifier references and binding identifiers emitted
  std::uint32_t functions = 0;      // functions emitted (each may own an `arguments`)

  const Node& operator[](std::uint32_t index) const { return nodes[index]; }
  std::uint32_t root() const { return static_cast<std::uint32_t>(nodes.size() - 1); }
  // Where the subtree of `index` begins.
  std::uint32_t first(std::uint32_t index) const { return is_leaf(nodes[index].kind) ? index : nodes[index].link; }
  bool has_children(std::uint32_t index) const { return first(index) < index; }
  // The last child, or kNone.
  std::uint32_t last_child(std::uint32_t index) const { return has_children(index) ? index - 1 : kNone; }
  // The child before `child` of `parent`, or kNone.
  std::uint32_t previous_sibling(std::uint32_t parent, std::uint32_t child) const {
    std::uint32_t begins = first(child);
    return begins > first(parent) ? begins - 1 : kNone;
  }
  // The children in source order.
  void children(std::uint32_t index, std::vector<std::uint32_t>& out) const;
  // The first child, or kNone (a walk over all children).
  std::uint32_t first_child(std::uint32_t index) const;
  // The child `n` places before the last (0 is the last), or kNone.
  std::uint32_t child_from_end(std::uint32_t index, std::uint32_t n) const;
  std::string_view name(std::uint32_t node) const { return names[nodes[node].data()]; }
};

// Skips enclosing parentheses.
std::uint32_t without_parentheses(const Tree& tree, std::uint32_t index);

}  // namespace javascript_syntax
