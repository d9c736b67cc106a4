#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace nelvo_html_transform {

// The first index at or after `from` holding the ASCII `unit`, or npos. Whole pages are
// scanned this way, so bytes go to memchr and UTF-16 units are tested four to a word; the
// generic scan of `find` would test one unit at a time.
template <class Unit>
std::size_t find_unit(std::basic_string_view<Unit> text, char unit, std::size_t from) {
  if constexpr (sizeof(Unit) == 2) {
    constexpr std::uint64_t kLowBits = 0x0001000100010001u;
    const std::uint64_t pattern = kLowBits * static_cast<std::uint8_t>(unit);
    for (; from + 4 <= text.size(); from += 4) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + from, sizeof word);
      const std::uint64_t lanes = word ^ pattern;  // a lane is zero where the unit is
      if (((lanes - kLowBits) & ~lanes & 0x8000800080008000u) != 0) break;
    }
  }
  return text.find(static_cast<Unit>(unit), from);
}

}  // namespace nelvo_html_transform
