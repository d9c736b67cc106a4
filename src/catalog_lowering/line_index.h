#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "unicode/line_column.h"

namespace catalog_lowering {

// line_column_at for many offsets of one text: the line by binary search over the line starts,
// the column by counting characters from the line's start only.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);
  unicode::LineColumn at(std::size_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace catalog_lowering
