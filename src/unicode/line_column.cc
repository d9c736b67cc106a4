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

}  // namespace unicode
