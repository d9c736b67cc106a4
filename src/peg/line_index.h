#pragma once
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace peg {

// A 1-based line and a 1-based column counted in characters from the start of the line.
struct LineColumn {
  std::size_t line = 1;
  std::size_t column = 1;
  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

// Where the lines of a text begin: offset 0 and every offset just after an LF (CR does not end a
// line). The text is borrowed.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  std::span<const std::size_t> line_starts() const { return starts_; }
  // Offsets past the end count as the end of the text.
  std::size_t line_of(std::size_t offset) const;
  std::size_t line_start(std::size_t line) const { return starts_[line - 1]; }
  LineColumn locate(std::size_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};

// Locates a series of offsets; an offset at or after the previous one on the same line only counts
// the characters in between, so walking a long line token by token stays linear.
class LineCursor {
 public:
  explicit LineCursor(const LineIndex& index, std::string_view text) : index_(index), text_(text) {}
  LineColumn locate(std::size_t offset);

 private:
  const LineIndex& index_;
  std::string_view text_;
  std::size_t offset_ = 0;
  LineColumn last_{};
};

}  // namespace peg
