#include "python_safe_eval/line_table.h"

#include <algorithm>

namespace python_safe_eval {

LineColumn LineTable::locate(std::size_t offset) {
  offset = std::min(offset, text_.size());
  if (offset < offset_) {
    offset_ = 0;
    at_ = {1, 1};
  }
  for (; offset_ < offset; ++offset_) {
    const auto byte = static_cast<unsigned char>(text_[offset_]);
    // The CR of a CR LF counts as a character of its line; the LF ends the line.
    const bool lone_cr = byte == '\r' && (offset_ + 1 == text_.size() || text_[offset_ + 1] != '\n');
    if (byte == '\n' || lone_cr) {
      ++at_.line;
      at_.column = 1;
    } else if ((byte & 0xC0) != 0x80) {  // not a continuation byte
      ++at_.column;
    }
  }
  return at_;
}

}  // namespace python_safe_eval
