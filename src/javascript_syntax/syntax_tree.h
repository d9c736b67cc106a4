#pragma once
// The grammar's tree copied into one flat array in document order (parents before children),
// so that every later walk is a loop over indices with a stack of its own.
#include <cstdint>
#include <string_view>
#include <vector>

#include "javascript_syntax/module_analysis.h"

namespace javascript_syntax {

inline constexpr std::uint32_t kNone = UINT32_MAX;

enum class Kind : std::uint8_t {
  other,  // a named node no walk needs to tell apart
  token,  // an anonymous token: keywords and punctuation, read by their text
  error,
  program,
  hash_bang_line,
  html_comment,
  jsx,
  expression_statement,
  variable_declaration,
  lexical_declaration,
  variable_declarator,
  function_declaration,
  generator_function_declaration,
  class_declaration,
  statement_block,
  if_statement,
  else_clause,
  for_statement,
  for_in_statement,
  while_statement,
  do_statement,
  try_statement,
  catch_clause,
  finally_clause,
  with_statement,
  break_statement,
  continue_statement,
  return_statement,
  throw_statement,
  labeled_statement,
  switch_statement,
  switch_body,
  switch_case,
  switch_default,
  import_statement,
  import_clause,
  named_imports,
  namespace_import,
  import_specifier,
  export_statement,
  export_clause,
  export_specifier,
  namespace_export,
  identifier,
  undefined_name,
  property_identifier,
  shorthand_property_identifier,
  shorthand_property_identifier_pattern,
  statement_identifier,
  private_property_identifier,
  number,
  string,
  escape_sequence,
  template_string,
  template_substitution,
  regex,
  regex_pattern,
  regex_flags,
  meta_property,
  super_keyword,
  member_expression,
  subscript_expression,
  call_expression,
  new_expression,
  arguments,
  array,
  object,
  pair,
  method_definition,
  spread_element,
  computed_property_name,
  assignment_expression,
  augmented_assignment_expression,
  update_expression,
  unary_expression,
  binary_expression,
  ternary_expression,
  parenthesized_expression,
  await_expression,
  yield_expression,
  arrow_function,
  function_expression,
  generator_function,
  class_expression,
  class_heritage,
  class_body,
  field_definition,
  class_static_block,
  decorator,
  formal_parameters,
  object_pattern,
  array_pattern,
  pair_pattern,
  object_assignment_pattern,
  assignment_pattern,
  rest_pattern,
  optional_chain,
  sequence_expression,
  import_keyword,  // the callee of `import(...)`
};

enum class Field : std::uint8_t {
  none,
  alias,
  alternative,
  argument,
  arguments,
  body,
  condition,
  consequence,
  constructor,
  declaration,
  finalizer,
  function,
  handler,
  index,
  initializer,
  key,
  kind,
  label,
  left,
  name,
  object,
  operator_,
  parameter,
  parameters,
  property,
  right,
  source,
  value,
};

struct Node {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t parent = kNone;
  std::uint32_t first_child = kNone;
  std::uint32_t next_sibling = kNone;
  Kind kind = Kind::other;
  Field field = Field::none;
};

struct SyntaxTree {
  std::vector<Node> nodes;  // nodes[0] is the program; comments are left out

  const Node& operator[](std::uint32_t index) const { return nodes[index]; }
  // The first child filling `field`, or kNone.
  std::uint32_t child(std::uint32_t index, Field field) const;
  // The first child of `kind`, or kNone.
  std::uint32_t child_of_kind(std::uint32_t index, Kind kind) const;
  // The first named child (not a token), or kNone.
  std::uint32_t first_named_child(std::uint32_t index) const;
  // The first anonymous child whose text is `token`, or kNone.
  std::uint32_t token_child(std::uint32_t index, std::string_view token, std::string_view text) const;
};

inline std::string_view text_of(std::string_view text, const Node& node) {
  return text.substr(node.start, node.end - node.start);
}

// Skips enclosing parentheses.
std::uint32_t without_parentheses(const SyntaxTree& tree, std::uint32_t index);

// True when `index` is a member access or call inside an optional chain (`a?.b.c`).
bool in_optional_chain(const SyntaxTree& tree, std::uint32_t index);

struct ParsedTree {
  SyntaxTree tree;
  // The span of the first ERROR or MISSING node, when the grammar found any.
  bool has_grammar_error = false;
  Span grammar_error;
  std::vector<Span> html_comments;
  std::vector<Span> comments;
};

// Parses `text` with this thread's parser (made once per thread) and flattens the result.
ParsedTree parse_grammar(std::string_view text);

// Parses `text` as the language reads it: where the grammar reads it otherwise, parses it again
// with a repair (grammar_rereads.cc).
ParsedTree parse_tree(std::string_view text);

}  // namespace javascript_syntax
