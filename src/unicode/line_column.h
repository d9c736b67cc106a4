#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace unicode {

// A 1-based line, counting LF only (a CR is an ordinary character), and a 1-based column counted
// in characters from the start of that line.
struct LineColumn {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

// Where `offset` falls in `text`; an offset past the end counts as the end of the text. For one
// lookup: it scans the text up to the offset.
LineColumn line_column_at(std::string_view text, std::size_t offset);

// line_column_at for many offsets of one borrowed text: the line by binary search over the line
// starts, the column by counting characters from the line's start, or, on a long line, from the
// nearest block start (the characters before each block are counted once), so that placing every
// token of a one-line text is not quadratic. The line starts and block counts are gathered only as
// far as the offsets asked for reach: a large generated text placed near its start is not read
// to its end.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text) : text_(text) {}
  LineColumn at(std::size_t offset);

  std::string_view text() const { return text_; }
  // The 1-based line holding `offset` (past the end: the last line).
  std::uint64_t line_of(std::size_t offset);
  // Where a 1-based line of the text begins, for a line line_of has returned.
  std::size_t line_start(std::uint64_t line) const { return line_starts_[line - 1]; }

 private:
  // Records the start of every line that begins at or before `end` (at most the text's size).
  void find_line_starts(std::size_t end);
  // The characters before `offset`.
  std::size_t chars_before(std::size_t offset);

  std::string_view text_;
  std::vector<std::size_t> line_starts_{0};
  std::size_t lines_found_to_ = 0;  // every line start at or before this offset is recorded
  std::vector<std::size_t> block_chars_;  // characters before each block of kBlock bytes, from the first
  static constexpr std::size_t kBlock = 4096;
};

// Locates a series of offsets; an offset at or after the previous one on the same line only counts
// the characters in between, so walking a long line token by token stays linear.
class LineCursor {
 public:
  explicit LineCursor(LineIndex& index) : index_(index) {}
  LineColumn at(std::size_t offset);

 private:
  LineIndex& index_;
  std::size_t offset_ = 0;
  LineColumn last_{};
};

}  // namespace unicode
