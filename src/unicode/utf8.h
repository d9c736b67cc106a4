#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace unicode {

// One decoded character: its code point and how many bytes it takes.
struct DecodedChar {
  char32_t code_point;
  std::size_t length;
};

// Decodes the character that starts at `offset`. Text from Python is valid UTF-8; a byte that
// starts no valid sequence decodes as U+FFFD of length 1, so walks always advance.
DecodedChar decode_at(std::string_view text, std::size_t offset);

// As `decode_at`, but the three bytes `append_utf8` writes for a lone surrogate (which a Python
// str may hold) decode as that surrogate.
DecodedChar decode_at_allowing_surrogates(std::string_view text, std::size_t offset);

// Decodes the character that ends right before `offset` (offset > 0).
DecodedChar decode_before(std::string_view text, std::size_t offset);

// True when `offset` is 0, the text's length, or the first byte of a character.
bool is_char_boundary(std::string_view text, std::size_t offset);

void append_utf8(std::string& out, char32_t code_point);

// Number of characters in `text`.
std::size_t count_chars(std::string_view text);

// True when the whole text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace unicode
