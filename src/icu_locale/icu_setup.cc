/*
 * Turns ICU's error codes, strings and UTF-16 positions into standard strings and UTF-8 offsets.
 */
#include "icu_locale/icu_setup.h"

#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include <algorithm>

namespace icu_locale {
namespace {

// (ICU's U8_LENGTH lives in a header whose name our own unicode/utf8.h shadows.)
std::size_t utf8_length(UChar32 c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

std::string error_text(UErrorCode status) { return u_errorName(status); }

std::string to_utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::size_t utf8_offset(const icu::UnicodeString& text, int32_t utf16_index) {
  const int32_t end = utf16_index < 0 ? 0 : std::min(utf16_index, text.length());
  std::size_t bytes = 0;
  for (int32_t i = 0; i < end;) {
    const UChar32 c = text.char32At(i);
    const int32_t units = U16_LENGTH(c);
    // An end between the two halves of a surrogate pair stops before the pair: for "a" followed by
    // U+1F600, index 2 gives 1 byte and index 3 gives 5.
    if (i + units > end) break;
    bytes += utf8_length(c);
    i += units;
  }
  return bytes;
}

}  // namespace icu_locale
