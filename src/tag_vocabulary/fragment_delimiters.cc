/*
 * Trims Unicode white space from both ends by code points, then matches the delimiters on bytes
 * and returns a view into `value`.
 */
#include "tag_vocabulary/fragment_delimiters.h"

#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace tag_vocabulary {

std::optional<FragmentInner> strip_fragment_delimiters(std::string_view value) {
  std::size_t start = 0;
  while (start < value.size()) {
    auto decoded = unicode::decode_at(value, start);
    if (!unicode::is_white_space(decoded.code_point)) break;
    start += decoded.length;
  }
  std::size_t end = value.size();
  while (end > start) {
    auto decoded = unicode::decode_before(value, end);
    if (!unicode::is_white_space(decoded.code_point)) break;
    end -= decoded.length;
  }
  std::string_view trimmed = value.substr(start, end - start);
  if (trimmed.size() < 5 || !trimmed.starts_with("<>") || !trimmed.ends_with("</>")) return std::nullopt;
  // For ` <>a</>`, start is 1 and the trimmed size 6, giving the text `a` at bytes 3 to 4; `<></>`
  // gives an empty text.
  return FragmentInner{trimmed.substr(2, trimmed.size() - 5), start + 2, start + trimmed.size() - 3};
}

}  // namespace tag_vocabulary
