#pragma once
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bindings/py_error.h"

namespace bindings {

// A str read in place, as the units CPython stores it: Latin-1 bytes (as char), UTF-16 units
// without surrogates, or UTF-32 units. Reading it costs nothing, where its UTF-8 form would be
// encoded (and kept in the object) on the first request.
template <class Unit>
std::basic_string_view<Unit> units_of(PyObject* str) {
  return {static_cast<const Unit*>(PyUnicode_DATA(str)), static_cast<std::size_t>(PyUnicode_GET_LENGTH(str))};
}

template <class Unit>
bool holds_surrogate(std::basic_string_view<Unit> units) {
  constexpr auto is_surrogate = [](Unit unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
  std::size_t i = 0;
  if constexpr (sizeof(Unit) == 1) {
    return false;
  } else if constexpr (sizeof(Unit) == 2) {
    // Every page stored in UTF-16 is scanned whole, so many units are tested at once: a unit is
    // a surrogate when its top five bits are 11011.
#if defined(__SSE2__)
    const __m128i top_bits = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate_bits = _mm_set1_epi16(static_cast<short>(0xD800));
    const auto surrogates_at = [&](std::size_t at) {
      const __m128i vector = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + at));
      return _mm_cmpeq_epi16(_mm_and_si128(vector, top_bits), surrogate_bits);
    };
    for (; i + 32 <= units.size(); i += 32) {
      const __m128i found = _mm_or_si128(_mm_or_si128(surrogates_at(i), surrogates_at(i + 8)),
                                         _mm_or_si128(surrogates_at(i + 16), surrogates_at(i + 24)));
      if (_mm_movemask_epi8(found) != 0) return true;
    }
#else
    // Four units a word: a surrogate's lane of `lanes` is zero.
    constexpr std::uint64_t kTopBits = 0xF800F800F800F800u;
    constexpr std::uint64_t kSurrogateBits = 0xD800D800D800D800u;
    for (; i + 4 <= units.size(); i += 4) {
      std::uint64_t word = 0;
      std::memcpy(&word, units.data() + i, sizeof word);
      const std::uint64_t lanes = (word & kTopBits) ^ kSurrogateBits;
      if (((lanes - 0x0001000100010001u) & ~lanes & 0x8000800080008000u) != 0) return true;
    }
#endif
  }
  for (; i < units.size(); ++i) {
    if (is_surrogate(units[i])) return true;
  }
  return false;
}

// Calls `visit` with `units_of` the str in the unit type of its kind. A str holding a lone
// surrogate is refused with the UnicodeEncodeError its UTF-8 form raises.
template <class Visit>
auto visit_str_units(PyObject* str, Visit&& visit) -> decltype(visit(std::string_view())) {
  if (PyUnicode_READY(str) < 0) return fail_fetched();
  const auto checked = [&](auto units) -> decltype(visit(std::string_view())) {
    if (holds_surrogate(units)) {
      if (PyUnicode_AsUTF8AndSize(str, nullptr) == nullptr) return fail_fetched();
    }
    return visit(units);
  };
  switch (PyUnicode_KIND(str)) {
    case PyUnicode_1BYTE_KIND: return checked(units_of<char>(str));
    case PyUnicode_2BYTE_KIND: return checked(units_of<char16_t>(str));
    default: return checked(units_of<char32_t>(str));
  }
}

// The characters of `str` as units of type `Unit`, or nothing when one does not fit.
template <class Unit>
PyResult<std::optional<std::basic_string<Unit>>> str_in_units(PyObject* str) {
  if (PyUnicode_READY(str) < 0) return fail_fetched();
  const int kind = PyUnicode_KIND(str);
  const void* data = PyUnicode_DATA(str);
  constexpr Py_UCS4 kLargest = sizeof(Unit) == 1 ? 0xFF : sizeof(Unit) == 2 ? 0xFFFF : 0x10FFFF;
  std::basic_string<Unit> units;
  for (Py_ssize_t i = 0; i < PyUnicode_GET_LENGTH(str); ++i) {
    const Py_UCS4 character = PyUnicode_READ(kind, data, i);
    if (character > kLargest) return std::nullopt;
    units += static_cast<Unit>(character);
  }
  return units;
}

}  // namespace bindings
