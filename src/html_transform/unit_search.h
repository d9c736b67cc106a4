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
// scanned this way, so bytes go to memchr and UTF-16 and UTF-32 units are tested sixteen to a
// step (UTF-16 four to a word without SSE2); the generic scan of `find` tests one at a time.
template <class Unit>
std::size_t find_unit(std::basic_string_view<Unit> text, char unit, std::size_t from) {
#if defined(__SSE2__)
  if constexpr (sizeof(Unit) > 1) {
    // Sixteen comparisons narrowed to one byte each, in order, for one mask.
    const auto matches = [&text, unit](std::size_t at) {
      const auto load = [&text](std::size_t i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      };
      if constexpr (sizeof(Unit) == 2) {
        const __m128i pattern = _mm_set1_epi16(static_cast<short>(unit));
        return _mm_packs_epi16(_mm_cmpeq_epi16(load(at), pattern), _mm_cmpeq_epi16(load(at + 8), pattern));
      } else {
        const __m128i pattern = _mm_set1_epi32(unit);
        const __m128i low = _mm_packs_epi32(_mm_cmpeq_epi32(load(at), pattern), _mm_cmpeq_epi32(load(at + 4), pattern));
        const __m128i high =
            _mm_packs_epi32(_mm_cmpeq_epi32(load(at + 8), pattern), _mm_cmpeq_epi32(load(at + 12), pattern));
        return _mm_packs_epi16(low, high);
      }
    };
    for (; from + 16 <= text.size(); from += 16) {
      const auto hits = static_cast<unsigned>(_mm_movemask_epi8(matches(from)));
      if (hits != 0) return from + std::countr_zero(hits);
    }
  }
#else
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
#endif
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
