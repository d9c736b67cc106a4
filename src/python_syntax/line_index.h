#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace python_syntax {

// 1-based line and column of a byte offset; the column counts characters, not bytes.
struct LineColumn {
  std::uint32_t line;
  std::uint32_t column;

  friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

// The line starts of a text, where a line ends after LF, after a CR that no LF follows, and
// after a CR LF pair (one break). Keeps a view of the text: it must outlive the index.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  // Offsets past the end count from the end of the text.
  LineColumn locate(std::uint32_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::uint32_t> line_starts_;
};

}  // namespace python_syntax
