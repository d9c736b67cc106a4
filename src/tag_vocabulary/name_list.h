#pragma once
// Lists of names as the messages print them.
#include <ranges>
#include <string>
#include <string_view>

namespace tag_vocabulary {

// The names in order, `separator` before each one once the text is not empty (leading empty
// names leave no separator).
template <std::ranges::input_range Names>
std::string join(Names&& names, std::string_view separator) {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += separator;
    joined += name;
  }
  return joined;
}

}  // namespace tag_vocabulary
