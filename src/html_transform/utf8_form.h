#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace html_transform {

// The UTF-8 form of text held as UTF-8 bytes (as is), or as UTF-16 units without surrogates or
// UTF-32 units, for messages about text read in the units CPython stores.
template <class Unit>
std::string utf8_form(std::basic_string_view<Unit> text);

// The byte offset in the UTF-8 form of `text` of its unit at `index`.
template <class Unit>
std::size_t utf8_offset(std::basic_string_view<Unit> text, std::size_t index) {
  if constexpr (sizeof(Unit) == 1) return index;
  return utf8_form(text.substr(0, index)).size();
}

}  // namespace html_transform
