/*
 * Rewrites text one decoded character at a time so it fits on one line between quotes. Each step
 * appends either an escape or the character's own bytes, then advances by the decoded length; the
 * quoted form wraps that result.
 */
#include "unicode/debug_escape.h"

#include <fmt/format.h>

#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace unicode {

void append_debug_escaped(std::string& out, std::string_view text, char quote) {
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_at_allowing_surrogates(text, offset);
    const char32_t cp = decoded.code_point;
    // A real U+FFFD in the text takes three bytes, so length 1 marks a byte that failed to decode.
    if (cp == 0xFFFD && decoded.length == 1) {
      // A byte of no character (a bytes value's, say): copied, it would make the text invalid.
      fmt::format_to(std::back_inserter(out), "\\x{:02x}", static_cast<unsigned char>(text[offset]));
      offset += 1;
      continue;
    }
    switch (cp) {
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      case U'\\': out += "\\\\"; break;
      default:
        // Only the active quote is escaped: with '"', an apostrophe is copied as it is.
        if (cp == static_cast<char32_t>(quote)) {
          out.push_back('\\');
          out.push_back(quote);
        } else if (is_grapheme_extend(cp) || !is_printable(cp)) {
          fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        } else {
          out.append(text.substr(offset, decoded.length));
        }
    }
    offset += decoded.length;
  }
}

std::string debug_quoted(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  append_debug_escaped(out, text, quote);
  out.push_back(quote);
  return out;
}

}  // namespace unicode
