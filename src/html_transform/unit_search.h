#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace html_transform {

// The first index at or after `from` holding the ASCII `unit`, or npos. Whole pages are
// scanned this way, so bytes go to memchr and UTF-16 units are tested eight to a vector (four
// to a word without SSE2); the generic scan of `find` would test one unit at a time.
template <class Unit>
std::size_t find_unit(std::basic_string_view<Unit> text, char unit, std::size_t from) {
  if constexpr (sizeof(Unit) == 2) {
#if defined(__SSE2__)
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(unit));
    for (; from + 8 <= text.size(); from += 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
      const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, pattern)));
      if (hits != 0) return from + std::countr_zero(hits) / 2;
    }
#else
    constexpr std::uint64_t kLowBits = 0x0001000100010001u;
    const std::uint64_t pattern = kLowBits * static_cast<std::uint8_t>(unit);
    for (; from + 4 <= text.size(); from += 4) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + from, sizeof word);
      const std::uint64_t lanes = word ^ pattern;  // a lane is zero where the unit is
      if (((lanes - kLowBits) & ~lanes & 0x8000800080008000u) != 0) break;
    }
#endif
  }
  return text.find(static_cast<Unit>(unit), from);
}

// The first occurrence of the ASCII `needle` at or after `from`, or npos.
template <class Unit>
std::size_t find_ascii(std::basic_string_view<Unit> text, std::string_view needle, std::size_t from) {
  if constexpr (sizeof(Unit) == 1) {
    return text.find(needle, from);
  } else {
    const auto same = [](Unit unit, char ascii) { return unit == static_cast<Unit>(ascii); };
    for (std::size_t at = find_unit(text, needle[0], from); at != text.npos; at = find_unit(text, needle[0], at + 1)) {
      if (text.size() - at >= needle.size() && std::equal(needle.begin(), needle.end(), text.begin() + at, same)) {
        return at;
      }
    }
    return text.npos;
  }
}

}  // namespace html_transform
