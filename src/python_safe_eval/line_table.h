#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace python_safe_eval {

struct LineColumn {
  std::uint64_t line;    // 1-based
  std::uint64_t column;  // 1-based, in characters
};

// The line starts of a text; a line ends after LF, after CR LF (one break) and after a CR
// that no LF follows. Keeps a view of the text, which must outlive the table.
class LineTable {
 public:
  explicit LineTable(std::string_view text);

  // An offset past the end counts as the end of the text. Offsets asked in ascending order
  // cost only the characters between them, so one long line stays linear.
  LineColumn locate(std::size_t offset);

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
  // The last answer, where the next ascending lookup on the same line resumes counting.
  std::size_t last_offset_ = 0;
  LineColumn last_{1, 1};
};

}  // namespace python_safe_eval
