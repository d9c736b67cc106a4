#include "unicode/properties.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <span>

#include "unicode/utf8.h"
#include "unicode/xid_tables.h"

namespace unicode {

namespace {

// Identifiers follow the Unicode version of the generated tables, which may be newer than the
// ICU the rest of the text handling comes from.
bool in_ranges(std::span<const xid::CodePointRange> ranges, char32_t cp) {
  const auto candidate = std::ranges::lower_bound(ranges, cp, {}, &xid::CodePointRange::last);
  return candidate != ranges.end() && candidate->first <= cp;
}

}  // namespace

bool is_xid_start(char32_t cp) { return in_ranges(xid::kStart, cp); }

bool is_xid_continue(char32_t cp) { return in_ranges(xid::kContinue, cp); }

// Markup is mostly ASCII, whose white space is tab to carriage return and the space.
bool is_white_space(char32_t cp) {
  if (cp < 0x80) return cp == U' ' || (cp >= U'\t' && cp <= U'\r');
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const DecodedChar first = decode_at(text, 0);
    if (!is_white_space(first.code_point)) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    const DecodedChar last = decode_before(text, text.size());
    if (!is_white_space(last.code_point)) break;
    text.remove_suffix(last.length);
  }
  return text;
}

bool is_grapheme_extend(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND);
}

bool is_printable(char32_t cp) {
  if (cp == U' ') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

std::string nfkc(std::string_view text) {
  bool ascii = true;
  for (char byte : text) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  if (ascii) return std::string(text);  // ASCII is already in every normal form
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return std::string(text);
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  const icu::UnicodeString normal = normalizer->normalize(input, status);
  if (U_FAILURE(status)) return std::string(text);
  std::string out;
  normal.toUTF8String(out);
  return out;
}

}  // namespace unicode
