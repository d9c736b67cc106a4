#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fluent {

// Absolute UTF-8 byte offsets in the authored source: `start` inclusive, `end` exclusive.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

enum class ParseErrorKind {
  expected_entry,
  expected_token,
  expected_identifier,
  expected_comment_space,
  expected_message_field,
  expected_term_value,
  expected_attribute_value,
  expected_variant_value,
  expected_inline_expression,
  expected_variant_key,
  expected_literal,
  expected_line_end_before_brace,
  expected_number_digits,
  missing_variants,
  missing_default_variant,
  multiple_default_variants,
  forbidden_callee,
  duplicate_named_argument,
  positional_argument_after_named,
  message_reference_as_selector,
  message_attribute_as_selector,
  term_reference_as_selector,
  placeable_as_selector,
  term_attribute_as_placeable,
  unterminated_string_literal,
  unknown_escape_sequence,
  invalid_unicode_escape,
  unbalanced_closing_brace,
  nesting_too_deep,
  too_deep_for_stack,
};

// One syntax error: its kind, the English description of this occurrence, the range at which it
// was found and the range of the text that became a Junk entry because of it.
struct ParseError {
  ParseErrorKind kind;
  std::string description;
  ByteRange position;
  ByteRange junk;
};

// The description of an error of `kind`; `detail` is the token, name or text it is about
// (ignored by kinds that name nothing).
std::string describe_parse_error(ParseErrorKind kind, std::string_view detail);

// Each error as "{description} at bytes {start}..{end}", joined by "; ".
std::string describe_all(const std::vector<ParseError>& errors);

}  // namespace fluent
