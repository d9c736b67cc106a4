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

LineIndex::LineIndex(std::string_view text) : text_(text) {
  line_starts_.push_back(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') line_starts_.push_back(i + 1);
  }
}

LineColumn LineIndex::at(std::size_t offset) const {
  const std::size_t end = std::min(offset, text_.size());
  const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), end);
  const std::size_t line_start = *(after - 1);
  return {static_cast<std::uint64_t>(after - line_starts_.begin()), 1 + count_chars(text_.substr(line_start, end - line_start))};
}

}  // namespace unicode
