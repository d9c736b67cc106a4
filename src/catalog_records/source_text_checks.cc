/*
 * Tests whether pieces of text fit the Fluent syntax for identifiers, numbers, string literals and
 * text elements. Each test is a single scan, and only the text element check carries state between
 * calls.
 */
#include "catalog_records/source_text_checks.h"

#include <cstddef>

#include "fluent/characters.h"

namespace catalog_records {

using fluent::detail::is_ascii_letter;
using fluent::detail::is_digit;
using fluent::detail::is_hex_digit;
using fluent::detail::is_identifier_char;
using fluent::detail::line_end_length;

bool is_fluent_identifier(std::string_view text) {
  if (text.empty() || !is_ascii_letter(text[0])) return false;
  for (char c : text) {
    if (!is_identifier_char(c)) return false;
  }
  return true;
}

// Accepts -3 and 3.14 but not 3. or .5, as digits are needed on both sides of a point.
bool is_fluent_number(std::string_view text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
  const auto digits = [&] {
    const std::size_t first = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return at > first;
  };
  if (!digits()) return false;
  if (at == text.size()) return true;
  if (text[at] != '.') return false;
  ++at;
  return digits() && at == text.size();
}

bool is_fluent_string_literal_text(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n' || c == '"') return false;
    if (c != '\\') continue;
    // A backslash at the very end escapes nothing.
    if (++at == text.size()) return false;
    const char escaped = text[at];
    if (escaped == '\\' || escaped == '"') continue;
    if (escaped != 'u' && escaped != 'U') return false;
    const std::size_t digits = escaped == 'u' ? 4 : 6;
    for (std::size_t i = 0; i < digits; ++i) {
      if (++at == text.size() || !is_hex_digit(text[at])) return false;
    }
  }
  return true;
}

// The caller keeps `at_line_start` between the elements of a pattern: after an element ending in a
// line feed and spaces it is still true, so a next element beginning with a dot is refused.
bool is_fluent_text_element(std::string_view text, bool& at_line_start) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '{' || c == '}') return false;
    if (c == '\n') {
      at_line_start = true;
    } else if (at_line_start && c != ' ' && line_end_length(text, at) == 0) {
      // A CR that ends no line is text: the line goes on as text, whatever follows it.
      if (c == '[' || c == '*' || c == '.') return false;
      at_line_start = false;
    }
  }
  return true;
}

}  // namespace catalog_records
