#include "python_safe_eval/line_table.h"

#include <algorithm>

#include "unicode/utf8.h"

namespace python_safe_eval {

LineTable::LineTable(std::string_view text) : text_(text) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (text[i] == '\n' || text[i] == '\r') line_starts_.push_back(i + 1);
  }
}

LineColumn LineTable::locate(std::size_t offset) {
  offset = std::min(offset, text_.size());
  const auto next_line = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const auto line = static_cast<std::uint64_t>(next_line - line_starts_.begin());
  const std::size_t line_start = *(next_line - 1);
  std::size_t counted_from = line_start;
  std::uint64_t column = 1;
  if (line == last_.line && offset >= last_offset_) {
    counted_from = last_offset_;
    column = last_.column;
  }
  column += unicode::count_chars(text_.substr(counted_from, offset - counted_from));
  last_offset_ = offset;
  last_ = {line, column};
  return last_;
}

}  // namespace python_safe_eval
