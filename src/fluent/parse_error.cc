/*
 * Turns parse errors into readable text. A constant table holds a text for each error kind and the
 * way its detail is inserted; describe_parse_error indexes it directly by the number of the kind,
 * and a check at compile time keeps table and enum in step. The parser asks for a description as
 * it records an error, and describe_all later joins such finished descriptions with their byte
 * positions.
 */
#include "fluent/parse_error.h"

#include <array>

#include <fmt/format.h>

#include "unicode/debug_escape.h"

namespace fluent {
namespace {

// How the detail of an error appears in its description.
enum class DetailForm { none, plain, quoted };

// The kind repeats the row's position in the table. Lookups never read it; it is there for
// table_follows_enum to compare.
struct ErrorText {
  ParseErrorKind kind;
  std::string_view format;
  DetailForm detail;
};

// In the order of ParseErrorKind. Identifiers after "-" or "." and tokens are plain, message
// identifiers and source text quoted. Only texts with a detail are format strings.
constexpr std::array kErrorTexts = {
    ErrorText{ParseErrorKind::expected_entry, "expected a message, a term or a comment at the start of the line",
              DetailForm::none},
    ErrorText{ParseErrorKind::expected_token, "expected {}", DetailForm::plain},
    ErrorText{ParseErrorKind::expected_identifier, "expected an identifier, which starts with a letter a-z or A-Z",
              DetailForm::none},
    ErrorText{ParseErrorKind::expected_comment_space, "expected a space or the end of the line after the comment sigil",
              DetailForm::none},
    ErrorText{ParseErrorKind::expected_message_field, "expected message {} to have a value or attributes",
              DetailForm::quoted},
    ErrorText{ParseErrorKind::expected_term_value, "expected term -{} to have a value", DetailForm::plain},
    ErrorText{ParseErrorKind::expected_attribute_value, "expected attribute .{} to have a value", DetailForm::plain},
    ErrorText{ParseErrorKind::expected_variant_value, "expected a value after the variant key", DetailForm::none},
    ErrorText{ParseErrorKind::expected_inline_expression,
              "expected an inline expression: a literal, a reference or a placeable", DetailForm::none},
    ErrorText{ParseErrorKind::expected_variant_key, "expected a variant key: a number or an identifier",
              DetailForm::none},
    ErrorText{ParseErrorKind::expected_literal, "expected a string or number literal as the value of named argument {}",
              DetailForm::plain},
    ErrorText{ParseErrorKind::expected_line_end_before_brace,
              "expected a line end after the last variant, before the closing \"}\"", DetailForm::none},
    ErrorText{ParseErrorKind::expected_number_digits, "expected a digit after the decimal point", DetailForm::none},
    ErrorText{ParseErrorKind::missing_variants, "expected at least one variant after \"->\"", DetailForm::none},
    ErrorText{ParseErrorKind::missing_default_variant, "expected one of the variants to be marked as default (*)",
              DetailForm::none},
    ErrorText{ParseErrorKind::multiple_default_variants, "only one variant can be marked as default (*)",
              DetailForm::none},
    ErrorText{ParseErrorKind::forbidden_callee,
              "invalid function name {}: function names are upper-case letters, digits, \"_\" and \"-\"",
              DetailForm::plain},
    ErrorText{ParseErrorKind::duplicate_named_argument, "named argument {} is given more than once",
              DetailForm::plain},
    ErrorText{ParseErrorKind::positional_argument_after_named, "positional arguments must come before named arguments",
              DetailForm::none},
    ErrorText{ParseErrorKind::message_reference_as_selector, "message references cannot be used as selectors",
              DetailForm::none},
    ErrorText{ParseErrorKind::message_attribute_as_selector, "message attributes cannot be used as selectors",
              DetailForm::none},
    ErrorText{ParseErrorKind::term_reference_as_selector,
              "terms cannot be used as selectors, only their attributes", DetailForm::none},
    ErrorText{ParseErrorKind::placeable_as_selector, "placeables cannot be used as selectors", DetailForm::none},
    ErrorText{ParseErrorKind::term_attribute_as_placeable,
              "term attributes cannot be used as placeables, only as selectors", DetailForm::none},
    ErrorText{ParseErrorKind::unterminated_string_literal,
              "unterminated string literal: expected a closing quotation mark before the end of the line",
              DetailForm::none},
    ErrorText{ParseErrorKind::unknown_escape_sequence,
              "unknown escape sequence {} in a string literal; only \\\\, \\\", \\uXXXX and \\UXXXXXX are allowed",
              DetailForm::quoted},
    ErrorText{ParseErrorKind::invalid_unicode_escape,
              "invalid Unicode escape sequence {}: \\u takes four hexadecimal digits and \\U six", DetailForm::quoted},
    ErrorText{ParseErrorKind::unbalanced_closing_brace, "unbalanced closing brace \"}\" in text", DetailForm::none},
    ErrorText{ParseErrorKind::nesting_too_deep,
              "placeables, select expressions and call arguments are nested more than {} deep", DetailForm::plain},
    ErrorText{ParseErrorKind::too_deep_for_stack,
              "placeables, select expressions and call arguments are nested too deep for this thread's stack",
              DetailForm::none},
};

// Holds when row i describes the kind numbered i, so two swapped rows fail in the loop.
constexpr bool table_follows_enum() {
  for (std::size_t i = 0; i < kErrorTexts.size(); ++i) {
    if (static_cast<std::size_t>(kErrorTexts[i].kind) != i) return false;
  }
  // Catches rows missing at the end, which the loop cannot notice. It names the last kind, so a
  // kind added after too_deep_for_stack has to be named here instead.
  return kErrorTexts.size() == static_cast<std::size_t>(ParseErrorKind::too_deep_for_stack) + 1;
}
// Makes a misplaced row a build error; otherwise describe_parse_error would give the text of
// another kind.
static_assert(table_follows_enum());

}  // namespace

// The detail is whatever the parser put into the failure: a name, a token, a piece of source or
// the nesting limit. For kinds of the form "none" it is ignored. The kind must be one of the
// enumerators, as the index is not checked.
std::string describe_parse_error(ParseErrorKind kind, std::string_view detail) {
  const ErrorText& text = kErrorTexts[static_cast<std::size_t>(kind)];
  switch (text.detail) {
    case DetailForm::none:
      // Copied without formatting because some of these texts contain a bare "}", as in the one
      // for unbalanced_closing_brace, which fmt would reject as a malformed format string.
      return std::string(text.format);
    case DetailForm::plain:
      // The format is picked from the table at run time, so fmt cannot check it while compiling,
      // and a malformed one throws when its error is described. Braces in the detail do no harm,
      // since arguments are not scanned for placeholders: the detail "}" in quotation marks gives:
      // expected "}".
      return fmt::format(fmt::runtime(text.format), detail);
    case DetailForm::quoted:
      return fmt::format(fmt::runtime(text.format), unicode::debug_quoted(detail));
  }
  // Not reached for the three forms above; it gives the function a result on every path.
  return {};
}

// An empty list gives an empty string. Errors keep the order in which they were given.
std::string describe_all(const std::vector<ParseError>& errors) {
  std::string out;
  for (const auto& error : errors) {
    // Each appended piece is non-empty, so a non-empty result means that an error came before and
    // needs the separator.
    if (!out.empty()) out += "; ";
    // The end is exclusive: a one-byte error at 10 reads "at bytes 10..11", and one at the end of
    // a text of 12 bytes reads "12..12".
    out += fmt::format("{} at bytes {}..{}", error.description, error.position.start, error.position.end);
  }
  return out;
}

}  // namespace fluent
