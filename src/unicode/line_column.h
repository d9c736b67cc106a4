#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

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

}  // namespace unicode
