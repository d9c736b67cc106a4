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
// starts, the column by counting characters from the line's start only.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);
  LineColumn at(std::size_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace unicode
