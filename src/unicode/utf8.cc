/*
 * Decodes, encodes, counts and validates UTF-8 held in plain byte strings, without keeping any
 * state. Strict decoding happens in decode_at, which the surrogate-tolerant decoder, the backward
 * decoder and the validator all call, so its choice of what is malformed governs them too.
 * Counting and boundary tests do not decode: they look only at whether a byte is a continuation
 * byte, and so assume text that is already well formed.
 */
#include "unicode/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace unicode {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Sequence length announced by a lead byte, 0 for a byte that cannot start one.
std::size_t sequence_length(unsigned char lead) {
  // C0 and C1 are refused because they could only start overlong forms of ASCII, and F5 and above
  // because they would pass U+10FFFF. This is why decode_at needs no overlong check for two-byte
  // sequences.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

DecodedChar decode_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return {kReplacement, 1};
  const auto lead = static_cast<unsigned char>(text[offset]);
  const std::size_t length = sequence_length(lead);
  // A sequence cut off by the end of the text counts as broken, which also keeps the loop below
  // from reading past the end.
  if (length == 0 || offset + length > text.size()) return {kReplacement, 1};
  if (length == 1) return {lead, 1};
  // The shift leaves just the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[offset + i]);
    if (!is_continuation(byte)) return {kReplacement, 1};
    value = (value << 6) | (byte & 0x3F);
  }
  // These ranges can't be ruled out by the lead byte alone: E0 80 80 would give 0, and F4 90 80 80
  // would give 0x110000.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return {kReplacement, 1};
  return {value, length};
}

DecodedChar decode_at_allowing_surrogates(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (offset + 2 < text.size() && byte(offset) == 0xED && byte(offset + 1) >= 0xA0 && byte(offset + 1) <= 0xBF &&
      is_continuation(byte(offset + 2))) {
    // ED A0 80 gives 0xD800 and ED BF BF gives 0xDFFF, the two ends of the surrogate range.
    return {static_cast<char32_t>(0xD000 | ((byte(offset + 1) & 0x3F) << 6) | (byte(offset + 2) & 0x3F)), 3};
  }
  return decode_at(text, offset);
}

DecodedChar decode_before(std::string_view text, std::size_t offset) {
  std::size_t start = offset - 1;
  // Steps back over at most three continuation bytes, the most a character can have after its
  // lead.
  while (start > 0 && offset - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) {
    --start;
  }
  const DecodedChar decoded = decode_at(text, start);
  // The character found must end exactly at the offset; otherwise the byte just before it is a
  // stray and is reported alone, so a backward walk moves one byte.
  if (start + decoded.length != offset) return {kReplacement, 1};
  return decoded;
}

bool is_char_boundary(std::string_view text, std::size_t offset) {
  if (offset == 0 || offset == text.size()) return true;
  if (offset > text.size()) return false;
  return !is_continuation(static_cast<unsigned char>(text[offset]));
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Eight bytes at a time: a continuation byte is one whose bit 7 is set and bit 6 clear, and
// shifting the word left by one brings each byte's bit 6 under its bit 7.
std::size_t count_chars(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t continuations = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    // Byte 0x82 has bit 6 clear and is counted, while lead 0xE2 has it set and is not. The bit
    // that the shift carries into the next byte lands in its bit 0, which the mask drops.
    continuations += static_cast<std::size_t>(std::popcount(word & ~(word << 1) & kHighBits));
  }
  for (; i < text.size(); ++i) {
    if (is_continuation(static_cast<unsigned char>(text[i]))) ++continuations;
  }
  return text.size() - continuations;
}

bool is_valid_utf8(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (std::size_t offset = 0; offset < text.size();) {
    // Runs of ASCII, the bulk of most texts, eight bytes at a time.
    if (text.size() - offset >= 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + offset, 8);
      if ((word & kHighBits) == 0) {
        offset += 8;
        continue;
      }
    }
    const DecodedChar decoded = decode_at(text, offset);
    // A genuine U+FFFD takes three bytes; one byte means the sequence was broken.
    if (decoded.code_point == kReplacement && decoded.length == 1) return false;
    offset += decoded.length;
  }
  return true;
}

}  // namespace unicode
