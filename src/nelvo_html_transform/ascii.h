#pragma once
#include <string_view>

namespace nelvo_html_transform {

// Byte classes of the scanners. Names compare ASCII case-insensitively: only A-Z fold, so no
// Unicode case tables are needed and multi-byte characters compare exactly.

// TAB, LF, FF, CR, SPACE: what separates names and attributes in HTML.
constexpr bool is_html_whitespace(char byte) {
  return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

// TAB, LF, CR, SPACE: the separators of the event reader, which follows XML here.
constexpr bool is_xml_whitespace(char byte) { return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' '; }

constexpr bool is_ascii_letter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

constexpr char to_ascii_lower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte; }

constexpr bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace nelvo_html_transform
