/*
 * Maps byte offsets to one-based lines and columns; the text is viewed, not copied, so it must
 * outlive the index.
 */
#include "catalog_lowering/line_index.h"

#include <algorithm>

namespace catalog_lowering {

LineIndex::LineIndex(std::string_view text) : text_(text) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts_.push_back(i + 1);
  }
}

unicode::LineColumn LineIndex::at(std::size_t offset) const {
  const std::size_t end = std::min(offset, text_.size());
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), end);
  const std::size_t line_start = *(after - 1);
  std::uint64_t column = 1;
  for (std::size_t i = line_start; i < end; ++i) {
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
  }
  return {static_cast<std::uint64_t>(after - line_starts_.begin()), column};
}

}  // namespace catalog_lowering
