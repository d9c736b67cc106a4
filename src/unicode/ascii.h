#pragma once
// ASCII byte classes for names that fold only A-Z: no Unicode case tables are needed, and
// multi-byte characters compare exactly.
#include <cstddef>
#include <string_view>

namespace unicode {

// TAB, LF, FF, CR, SPACE: the ASCII whitespace of HTML.
constexpr bool is_ascii_whitespace(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

constexpr char to_ascii_lower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte; }

constexpr bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
  }
  return true;
}

// `text` without ASCII whitespace at either end.
constexpr std::string_view trim_ascii_whitespace(std::string_view text) {
  while (!text.empty() && is_ascii_whitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace unicode
