#pragma once
#include <string_view>

#include "unicode/ascii.h"

namespace nelvo_html_transform {

// Byte classes of the scanners. Names compare ASCII case-insensitively: only A-Z fold, so no
// Unicode case tables are needed and multi-byte characters compare exactly.

// TAB, LF, FF, CR, SPACE: what separates names and attributes in HTML.
constexpr bool is_html_whitespace(char byte) { return unicode::is_ascii_whitespace(byte); }

// TAB, LF, CR, SPACE: the separators of the event reader, which follows XML here.
constexpr bool is_xml_whitespace(char byte) { return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' '; }

constexpr bool is_ascii_letter(char byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

using unicode::equals_ascii_case_insensitive;
using unicode::to_ascii_lower;

}  // namespace nelvo_html_transform
