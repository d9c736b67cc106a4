/*
 * Turns a message code into the text shown to the user. The wording is kept in kMessages as pairs
 * of code and text; when compiling, kTexts is filled from them as an array indexed by the code's
 * numeric value, and a static_assert ties the number of pairs to kMessageCount. At run time
 * message_text only indexes that array and, where the text holds a `{}`, builds a new string with
 * the caller's name in its place. The tables are constant, so calls share no mutable state and may
 * come in any order.
 */
#include "javascript_syntax/diagnostics.h"

#include <array>
#include <utility>

namespace javascript_syntax {
namespace {

// Rows may stand in any order, because kTexts places each text by its code and not by its position
// here; following the enum's order only makes the two lists easier to compare. Different codes may
// have the same text, as invalid_character and unterminated_string do, so code that must tell
// errors apart has to compare the Message and not the string. A text may hold one `{}` at most,
// since message_text fills the first and leaves a later one as written.
constexpr std::pair<Message, std::string_view> kMessages[] = {
    {Message::text_too_long, "Source text is too long"},
    {Message::nesting_too_deep, "Source nests too deeply"},
    {Message::too_deep_for_stack, "Source nests too deep for this thread's stack"},
    {Message::unexpected_token, "Unexpected token"},
    {Message::unexpected_end, "Unexpected end of input"},
    {Message::invalid_character, "Invalid or unexpected token"},
    {Message::unterminated_comment, "Unterminated comment"},
    {Message::unterminated_string, "Invalid or unexpected token"},
    {Message::unterminated_template, "Unterminated template literal"},
    {Message::unterminated_regexp, "Invalid regular expression: missing /"},
    {Message::invalid_number, "Invalid number"},
    {Message::invalid_escape, "Invalid escape sequence"},
    {Message::invalid_identifier, "Invalid identifier"},
    {Message::invalid_private_name, "Invalid private name"},
    {Message::invalid_regexp_flags, "Invalid regular expression flags"},
    {Message::invalid_regexp, "Invalid regular expression"},
    {Message::escaped_keyword, "Keyword must not contain escaped characters"},
    {Message::reserved_word, "Reserved word used as a name"},
    {Message::strict_binding, "Binding '{}' in strict mode"},
    {Message::line_break_before_arrow, "No line break is allowed before =>"},
    {Message::line_break_after_throw, "Illegal newline after throw"},
    {Message::needs_parentheses, "This expression needs parentheses here"},
    {Message::unary_before_exponent, "A unary expression before ** needs parentheses"},
    {Message::mixed_coalesce, "?? cannot be mixed with || or &&"},
    {Message::optional_chain_tag, "An optional chain cannot be the tag of a template"},
    {Message::optional_chain_new, "An optional chain cannot follow new"},
    {Message::optional_chain_target, "Invalid assignment target: optional chain"},
    {Message::new_import, "Cannot use new with import"},
    {Message::invalid_import_call, "import() takes one or two arguments"},
    {Message::import_call_spread, "import() does not take spread arguments"},
    {Message::invalid_assignment_target, "Invalid assignment target"},
    {Message::invalid_destructuring_target, "Invalid destructuring target"},
    {Message::invalid_rest, "Invalid rest element"},
    {Message::rest_not_last, "A rest element must be last"},
    {Message::rest_with_initializer, "A rest element cannot have an initializer"},
    {Message::shorthand_initializer, "Invalid shorthand property initializer"},
    {Message::await_in_parameters, "Arrow parameters cannot hold await or yield"},
    {Message::await_outside_async, "await is only valid in async functions and the top level of modules"},
    {Message::yield_outside_generator, "yield is only valid in generator functions"},
    {Message::delete_identifier, "Deleting a plain name is not allowed in strict code"},
    {Message::delete_private, "Private fields cannot be deleted"},
    {Message::private_not_declared, "Private field '{}' must be declared in an enclosing class"},
    {Message::private_duplicate, "Identifier '{}' has already been declared"},
    {Message::private_constructor, "Classes may not have a private field named '#constructor'"},
    {Message::private_outside_class, "Private field '{}' must be declared in an enclosing class"},
    {Message::super_unexpected, "'super' keyword unexpected here"},
    {Message::new_target_unexpected, "new.target expression is not allowed here"},
    {Message::arguments_in_class_field,
     "'arguments' is not allowed in class field initializer or static initialization block"},
    {Message::illegal_return, "Illegal return statement"},
    {Message::illegal_break, "Illegal break statement"},
    {Message::illegal_continue, "Illegal continue statement"},
    {Message::continue_not_loop, "Illegal continue statement: '{}' does not denote an iteration statement"},
    {Message::undefined_label, "Undefined label '{}'"},
    {Message::duplicate_label, "Label '{}' has already been declared"},
    {Message::duplicate_proto, "Duplicate __proto__ fields are not allowed in object literals"},
    {Message::duplicate_constructor, "A class may only have one constructor"},
    {Message::constructor_special, "Class constructor may not be an accessor, a generator or async"},
    {Message::field_named, "Classes may not have a field named '{}'"},
    {Message::static_prototype, "Classes may not have a static property named 'prototype'"},
    {Message::getter_parameters, "A getter takes no parameters"},
    {Message::setter_parameters, "A setter takes exactly one parameter"},
    {Message::declaration_as_body, "A declaration cannot be the body of a statement"},
    {Message::missing_initializer_const, "Missing initializer in const declaration"},
    {Message::missing_initializer_pattern, "Missing initializer in destructuring declaration"},
    {Message::for_in_initializer, "for-in initializers are not allowed in strict code"},
    {Message::for_each_declarations, "A for-in or for-of head declares exactly one name without initializer"},
    {Message::for_of_async, "The left-hand side of a for-of loop may not be 'async'"},
    {Message::duplicate_default, "More than one default clause in switch statement"},
    {Message::missing_catch_or_finally, "Missing catch or finally after try"},
    {Message::strict_with, "with is not allowed in strict code"},
    {Message::use_strict_parameters, "Illegal 'use strict' directive in function with non-simple parameter list"},
    {Message::import_export_top_level, "import and export may only appear at the top level of a module"},
    {Message::duplicate_parameter, "Duplicate parameter name '{}'"},
    {Message::already_declared, "Identifier '{}' has already been declared"},
    {Message::duplicate_export, "Duplicate export of '{}'"},
    {Message::export_not_defined, "Export '{}' is not defined"},
    {Message::export_string_local, "A string export name needs a local binding"},
    {Message::invalid_export_name, "Invalid module export name: contains unpaired surrogate"},
    {Message::duplicate_import_attribute, "Import attribute has duplicate key '{}'"},
};

// The lambda is called on the spot and its result is constexpr, so the table is built by the
// compiler and a lookup costs one index instead of a search through kMessages. The views point at
// string literals, which live as long as the program.
constexpr auto kTexts = [] {
  // An entry that no row fills stays an empty view.
  std::array<std::string_view, kMessageCount> texts{};
  // A code listed twice would keep the text of its later row. Writing past the end of the array is
  // not allowed in a constant expression, so a code at or beyond kMessageCount stops the build
  // here.
  for (const auto& [message, text] : kMessages) texts[static_cast<std::size_t>(message)] = text;
  return texts;
}();

// Adding a code to the enum without a row above, or a row too many, makes the counts differ and
// stops the build. Only the numbers are compared, not which codes the rows name, so each code must
// be given exactly one row.
static_assert(std::size(kMessages) == kMessageCount, "every message has its text");

}  // namespace

std::string message_text(Message message, std::string_view name) {
  // The index is not checked, so `message` must be one of the enumerators and not an arbitrary
  // number cast to Message.
  std::string_view text = kTexts[static_cast<std::size_t>(message)];
  std::string out;
  std::size_t hole = text.find("{}");
  // A text without a hole is returned unchanged and `name` is ignored, so a caller may pass a name
  // without knowing whether the message uses it.
  if (hole == std::string_view::npos) return std::string(text);
  // Two bytes more than needed, as the `{}` itself is dropped; enough for the appends below to run
  // without growing the string.
  out.reserve(text.size() + name.size());
  // For undefined_label and the name `foo`, the hole is at 17: the first 17 bytes, then `foo`,
  // then the rest from 19 give "Undefined label 'foo'". An empty name leaves the quotes with
  // nothing between them. The search ran on the table's text alone, so a `{}` inside the name is
  // copied as it is.
  out.append(text.substr(0, hole)).append(name).append(text.substr(hole + 2));
  return out;
}

}  // namespace javascript_syntax
