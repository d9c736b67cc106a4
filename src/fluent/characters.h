#pragma once
// Character classes of the Fluent grammar, over bytes of UTF-8 text. Every special character is
// ASCII, so a byte test never splits a character.
#include <cstddef>
#include <string_view>

namespace fluent::detail {

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_identifier_char(char c) { return is_ascii_letter(c) || is_digit(c) || c == '_' || c == '-'; }
constexpr bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A function name: an identifier of upper-case letters, digits, "_" and "-".
constexpr bool is_callee_name(std::string_view name) {
  if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '-')) return false;
  }
  return true;
}

// A line that begins with one of these may begin an entry, so Junk stops before it.
constexpr bool may_start_entry(char c) { return is_ascii_letter(c) || c == '-' || c == '#'; }

// Length of the line end at `at`: 1 for LF, 2 for CRLF, 0 otherwise (the end of the text too).
inline std::size_t line_end_length(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\n') return 1;
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return 2;
  return 0;
}

}  // namespace fluent::detail
