/*
 * Records where the lines of a text start in one pass, then answers lookups by binary search and a
 * character count within the line.
 */
#include "python_syntax/line_index.h"

#include <algorithm>

#include "unicode/utf8.h"

namespace python_syntax {

LineIndex::LineIndex(std::string_view text) : text_(text) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') line_starts_.push_back(static_cast<std::uint32_t>(i + 1));
  }
}

LineColumn LineIndex::locate(std::uint32_t offset) const {
  offset = std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(text_.size()));
  const auto next_line = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const std::uint32_t start = *(next_line - 1);
  const auto line = static_cast<std::uint32_t>(next_line - line_starts_.begin());
  const auto column = static_cast<std::uint32_t>(unicode::count_chars(text_.substr(start, offset - start)) + 1);
  return {line, column};
}

}  // namespace python_syntax
