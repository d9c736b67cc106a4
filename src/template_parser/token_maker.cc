#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "template_parser/conversion.h"
#include "unicode/utf8.h"

namespace template_parser {

LineCol TokenMaker::locate(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  if (offset >= offset_) {
    // Successive tokens lie a few bytes apart: one plain pass beats searching first. It takes
    // eight bytes at a time while they hold no line break, counting the bytes that start a
    // character (all but UTF-8 continuation bytes, 10xxxxxx).
    const auto step = [this](char byte) {
      if (byte == '\n') {
        ++at_.line;
        at_.column = 1;
      } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
        ++at_.column;
      }
    };
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    std::size_t i = offset_;
    for (; offset - i >= 8; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, text_.data() + i, 8);
      const std::uint64_t breaks = word ^ (kOnes * '\n');  // a zero byte where a '\n' was
      if (((breaks - kOnes) & ~breaks & kHighBits) != 0) {
        for (std::size_t j = i; j < i + 8; ++j) step(text_[j]);
        continue;
      }
      const std::uint64_t continuations = word & ~(word << 1) & kHighBits;
      at_.column += 8 - static_cast<std::uint64_t>(std::popcount(continuations));
    }
    for (; i < offset; ++i) step(text_[i]);
  } else {
    const std::string_view between = text_.substr(offset, offset_ - offset);
    const std::size_t breaks = static_cast<std::size_t>(std::count(between.begin(), between.end(), '\n'));
    if (breaks == 0) {
      at_.column -= unicode::count_chars(between);
    } else {
      at_.line -= breaks;
      const std::size_t found = text_.substr(0, offset).rfind('\n');
      const std::size_t line_start = found == std::string_view::npos ? 0 : found + 1;
      at_.column = 1 + unicode::count_chars(text_.substr(line_start, offset - line_start));
    }
  }
  offset_ = offset;
  return at_;
}

// Built in place at its place in the source, as shift_token would move it there.
Token TokenMaker::make(std::size_t start, std::size_t end) {
  const LineCol at = locate(start);
  return Token{shared_.slice(start, end - start), start + offsets_.bytes, end + offsets_.bytes,
               {at.line + offsets_.lines, at.line == 1 ? at.column + offsets_.columns : at.column}};
}

}  // namespace template_parser
