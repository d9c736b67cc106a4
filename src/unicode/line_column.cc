/*
 * Turns byte offsets into line and column numbers that start at 1, with columns counted in
 * characters. The free function scans from the start of the text on each call, while the index
 * keeps the line starts and block counts that earlier queries found. The cursor sits on top of the
 * index and counts only the characters since its previous position when it moves forward within a
 * line.
 */
#include "unicode/line_column.h"

#include <algorithm>
#include <cstring>

#include "unicode/utf8.h"

namespace unicode {

LineColumn line_column_at(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  for (const char* at = before.data(); at < before.data() + before.size();) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(before.data() + before.size() - at));
    if (found == nullptr) break;
    ++line;
    at = static_cast<const char*>(found) + 1;
    line_start = static_cast<std::size_t>(at - before.data());
  }
  return {line, 1 + count_chars(before.substr(line_start))};
}

void LineIndex::find_line_starts(std::size_t end) {
  const char* data = text_.data();
  std::size_t from = lines_found_to_;
  while (from < end) {
    const void* found = std::memchr(data + from, '\n', end - from);
    if (found == nullptr) break;
    from = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
    line_starts_.push_back(from);
  }
  // The maximum keeps a query for an earlier offset from moving the mark back, which would add the
  // same starts twice and break the order line_of searches by.
  lines_found_to_ = std::max(lines_found_to_, end);
}

std::size_t LineIndex::chars_before(std::size_t offset) {
  // Called only for a long line, so the text has at least one block; the end of a text whose
  // length is a whole number of blocks counts from the last one.
  const std::size_t blocks = (text_.size() + kBlock - 1) / kBlock;
  const std::size_t block = std::min(offset / kBlock, blocks - 1);
  if (block_chars_.empty()) block_chars_.push_back(0);
  // Entry i holds the characters in all blocks before block i, so each block is counted once, when
  // a query first reaches past it.
  while (block_chars_.size() <= block) {
    const std::size_t counted = block_chars_.size() - 1;
    block_chars_.push_back(block_chars_.back() + count_chars(text_.substr(counted * kBlock, kBlock)));
  }
  return block_chars_[block] + count_chars(text_.substr(block * kBlock, offset - block * kBlock));
}

std::uint64_t LineIndex::line_of(std::size_t offset) {
  const std::size_t end = std::min(offset, text_.size());
  find_line_starts(end);
  // The line is the number of starts at or before the offset: with starts 0 and 3, offset 2 gives
  // 1 and offset 3 gives 2.
  return static_cast<std::uint64_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), end) -
                                    line_starts_.begin());
}

LineColumn LineIndex::at(std::size_t offset) {
  const std::size_t end = std::min(offset, text_.size());
  const std::uint64_t line = line_of(end);
  const std::size_t start = line_start(line);
  if (end - start <= kBlock) return {line, 1 + count_chars(text_.substr(start, end - start))};
  return {line, 1 + chars_before(end) - chars_before(start)};
}

LineColumn LineCursor::at(std::size_t offset) {
  const std::string_view text = index_.text();
  offset = std::min(offset, text.size());
  const std::uint64_t line = index_.line_of(offset);
  // Adding to the last column is valid only if the previous offset is on this line and not after
  // the new one.
  if (line == last_.line && offset >= offset_ && offset_ >= index_.line_start(line)) {
    last_.column += count_chars(text.substr(offset_, offset - offset_));
  } else {
    last_ = index_.at(offset);
  }
  offset_ = offset;
  return last_;
}

}  // namespace unicode
