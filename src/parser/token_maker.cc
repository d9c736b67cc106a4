#include <algorithm>
#include <cstring>

#include "parser/conversion.h"
#include "unicode/utf8.h"

namespace nelvo_template_parser {

LineCol TokenMaker::locate(std::size_t offset) {
  if (offset > text_.size()) offset = text_.size();
  if (offset >= offset_) {
    // Successive tokens lie a few bytes apart: one plain pass beats searching first.
    for (std::size_t i = offset_; i < offset; ++i) {
      const auto byte = static_cast<unsigned char>(text_[i]);
      if (byte == '\n') {
        ++at_.line;
        at_.column = 1;
      } else if ((byte & 0xC0) != 0x80) {  // not a continuation byte
        ++at_.column;
      }
    }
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

}  // namespace nelvo_template_parser
