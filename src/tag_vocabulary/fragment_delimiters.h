#pragma once
#include <optional>
#include <string_view>

namespace tag_vocabulary {

struct FragmentInner {
  std::string_view text;
  std::size_t start = 0;  // byte range of `text` within the value
  std::size_t end = 0;
};

// A template attribute value of the fragment form `<>...</>` (Unicode white space allowed
// around it): the text between the delimiters. Absent for any other value.
std::optional<FragmentInner> strip_fragment_delimiters(std::string_view value);

}  // namespace tag_vocabulary
