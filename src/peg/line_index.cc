/*
 * Maps byte offsets to lines and columns: one scan stores the line starts, a binary search picks
 * the line, and characters are counted from a known place on it.
 */
#include "peg/line_index.h"

#include <algorithm>
#include <cstring>

#include "unicode/utf8.h"

namespace peg {

LineIndex::LineIndex(std::string_view text) : text_(text) {
  starts_.push_back(0);
  const char* data = text.data();
  std::size_t from = 0;
  while (from < text.size()) {
    const void* found = std::memchr(data + from, '\n', text.size() - from);
    if (found == nullptr) break;
    from = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
    // After a final LF this start equals the text's size, so the end of the text is on a new line.
    starts_.push_back(from);
  }
}

std::size_t LineIndex::line_of(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin());
}

LineColumn LineIndex::locate(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const std::size_t line = line_of(offset);
  const std::size_t start = starts_[line - 1];
  return {line, 1 + unicode::count_chars(text_.substr(start, offset - start))};
}

LineColumn LineCursor::locate(std::size_t offset) {
  offset = std::min(offset, text_.size());
  const std::size_t line = index_.line_of(offset);
  if (line == last_.line && offset >= offset_ && offset_ >= index_.line_start(line)) {
    last_.column += unicode::count_chars(text_.substr(offset_, offset - offset_));
  } else {
    last_ = index_.locate(offset);
  }
  offset_ = offset;
  return last_;
}

}  // namespace peg
