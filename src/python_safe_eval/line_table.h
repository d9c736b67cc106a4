#pragma once
#include <cstdint>
#include <string_view>

namespace python_safe_eval {

struct LineColumn {
  std::uint64_t line;    // 1-based
  std::uint64_t column;  // 1-based, in characters
};

// Lines and columns of a text, where a line ends after LF, after CR LF (one break) and after
// a CR that no LF follows. Keeps a view of the text, which must outlive the table.
class LineTable {
 public:
  explicit LineTable(std::string_view text) : text_(text) {}

  // An offset past the end counts as the end of the text. A cursor moves from one answer to
  // the next: offsets asked in ascending order cost only the text between them, and asking
  // for an earlier offset starts again from the beginning.
  LineColumn locate(std::size_t offset);

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  LineColumn at_{1, 1};
};

}  // namespace python_safe_eval
