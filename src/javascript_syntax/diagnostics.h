/*
 * Gives each syntax error a small code and declares the function that turns a code into text. Code
 * that finds an error can pass the code around and make the string only when it is needed, adding
 * the name the message speaks of.
 */
#pragma once
// Every message the front end gives, in one table (diagnostics.cc). A message may name one
// thing (`{}`).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace javascript_syntax {

// The values index the text table, so they must run from 0 without gaps: give no enumerator an
// explicit value. One byte leaves room for 256 codes.
enum class Message : std::uint8_t {
  text_too_long,
  nesting_too_deep,
  too_deep_for_stack,
  unexpected_token,
  unexpected_end,
  invalid_character,
  unterminated_comment,
  // Shares its text with invalid_character; only the code tells the two apart.
  unterminated_string,
  unterminated_template,
  unterminated_regexp,
  invalid_number,
  invalid_escape,
  invalid_identifier,
  invalid_private_name,
  invalid_regexp_flags,
  invalid_regexp,
  escaped_keyword,
  reserved_word,
  strict_binding,
  line_break_before_arrow,
  line_break_after_throw,
  needs_parentheses,
  unary_before_exponent,
  mixed_coalesce,
  optional_chain_tag,
  optional_chain_new,
  optional_chain_target,
  new_import,
  invalid_import_call,
  import_call_spread,
  invalid_assignment_target,
  invalid_destructuring_target,
  invalid_rest,
  rest_not_last,
  rest_with_initializer,
  shorthand_initializer,
  await_in_parameters,
  await_outside_async,
  yield_outside_generator,
  delete_identifier,
  delete_private,
  private_not_declared,
  private_duplicate,
  private_constructor,
  private_outside_class,
  super_unexpected,
  new_target_unexpected,
  arguments_in_class_field,
  illegal_return,
  illegal_break,
  illegal_continue,
  continue_not_loop,
  undefined_label,
  duplicate_label,
  duplicate_proto,
  duplicate_constructor,
  constructor_special,
  field_named,
  static_prototype,
  getter_parameters,
  setter_parameters,
  declaration_as_body,
  missing_initializer_const,
  missing_initializer_pattern,
  for_in_initializer,
  for_each_declarations,
  for_of_async,
  duplicate_default,
  missing_catch_or_finally,
  strict_with,
  use_strict_parameters,
  import_export_top_level,
  duplicate_parameter,
  already_declared,
  duplicate_export,
  export_not_defined,
  export_string_local,
  invalid_export_name,
  duplicate_import_attribute,
};

// Taken from the last enumerator, whose value 78 gives 79 messages. A new code therefore goes
// before duplicate_import_attribute, or this line must name the new last one.
inline constexpr std::size_t kMessageCount = static_cast<std::size_t>(Message::duplicate_import_attribute) + 1;

// The text of `message`, with `name` in place of its `{}`.
std::string message_text(Message message, std::string_view name = {});

}  // namespace javascript_syntax
