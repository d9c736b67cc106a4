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

// Calls `visit` with `units_of` the str in the unit type of its kind. The units may hold lone
// surrogates: a caller that must refuse them finds them as it reads (`str_of_wide_units`).
template <class Visit>
auto visit_str_units(PyObject* str, Visit&& visit) -> decltype(visit(std::string_view())) {
  if (PyUnicode_READY(str) < 0) return fail_fetched();
  switch (PyUnicode_KIND(str)) {
    case PyUnicode_1BYTE_KIND: return visit(units_of<char>(str));
    case PyUnicode_2BYTE_KIND: return visit(units_of<char16_t>(str));
    default: return visit(units_of<char32_t>(str));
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

// What a str made of some units needs to know of them: the bits set in any of them (below
// 0x80, 0x100 or 0x10000 exactly when every unit is), and whether one is a surrogate.
struct UnitSummary {
  std::uint32_t bits = 0;
  bool surrogate = false;
};

template <class Unit>
UnitSummary summarize_units(std::basic_string_view<Unit> units) {
  constexpr auto is_surrogate = [](Unit unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
  std::size_t i = 0;
  UnitSummary summary;
#if defined(__SSE2__)
  constexpr std::size_t kStep = 64 / sizeof(Unit);  // four vectors
  if (units.size() >= kStep) {
    // A unit below 0x110000 is a surrogate when its bits above the lowest 11 read 0xD800.
    constexpr bool kWide = sizeof(Unit) == 4;
    const __m128i top_bits =
        kWide ? _mm_set1_epi32(static_cast<int>(0xFFFFF800u)) : _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate_bits = kWide ? _mm_set1_epi32(0xD800) : _mm_set1_epi16(static_cast<short>(0xD800));
    __m128i united = _mm_setzero_si128();
    __m128i surrogates = _mm_setzero_si128();
    for (; i + kStep <= units.size(); i += kStep) {
      const auto* data = reinterpret_cast<const __m128i*>(units.data() + i);
      for (int k = 0; k < 4; ++k) {
        const __m128i vector = _mm_loadu_si128(data + k);
        united = _mm_or_si128(united, vector);
        const __m128i top = _mm_and_si128(vector, top_bits);
        const __m128i surrogate = kWide ? _mm_cmpeq_epi32(top, surrogate_bits) : _mm_cmpeq_epi16(top, surrogate_bits);
        surrogates = _mm_or_si128(surrogates, surrogate);
      }
    }
    united = _mm_or_si128(united, _mm_shuffle_epi32(united, _MM_SHUFFLE(1, 0, 3, 2)));
    united = _mm_or_si128(united, _mm_shuffle_epi32(united, _MM_SHUFFLE(2, 3, 0, 1)));
    summary.bits = static_cast<std::uint32_t>(_mm_cvtsi128_si32(united));
    if constexpr (sizeof(Unit) == 2) summary.bits = (summary.bits | summary.bits >> 16) & 0xFFFF;
    summary.surrogate = _mm_movemask_epi8(surrogates) != 0;
  }
#endif
  for (; i < units.size(); ++i) {
    summary.bits |= static_cast<std::uint32_t>(units[i]);
    summary.surrogate = summary.surrogate || is_surrogate(units[i]);
  }
  return summary;
}

// The widest character PyUnicode_New must be told of for units whose bits are `bits`: it picks the
// str's width from it.
constexpr Py_UCS4 widest_character(std::uint32_t bits) {
  return bits < 0x80 ? 0x7F : bits < 0x100 ? 0xFF : bits < 0x10000 ? 0xFFFF : 0x10FFFF;
}

// Whether UTF-16 or UTF-32 units hold a lone surrogate.
template <class Unit>
bool holds_surrogate(std::basic_string_view<Unit> units) {
  return summarize_units(units).surrogate;
}

// Copies UTF-16 or UTF-32 units into narrower ones that are known to hold them.
template <class Narrow, class Wide>
void narrow_units(std::basic_string_view<Wide> units, Narrow* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto load = [&units](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units.data() + at));
  };
  if constexpr (sizeof(Narrow) == 1 && sizeof(Wide) == 2) {
    for (; i + 16 <= units.size(); i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(load(i), load(i + 8)));
    }
  } else if constexpr (sizeof(Narrow) == 1 && sizeof(Wide) == 4) {
    for (; i + 16 <= units.size(); i += 16) {
      const __m128i low = _mm_packs_epi32(load(i), load(i + 4));
      const __m128i high = _mm_packs_epi32(load(i + 8), load(i + 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
    }
  } else if constexpr (sizeof(Narrow) == 2 && sizeof(Wide) == 4) {
    // Saturating packs are signed: each unit's low half is sign-extended first, so the pack
    // keeps those 16 bits as they are.
    const auto low_halves = [&load](std::size_t at) { return _mm_srai_epi32(_mm_slli_epi32(load(at), 16), 16); };
    for (; i + 8 <= units.size(); i += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(low_halves(i), low_halves(i + 4)));
    }
  }
#endif
  for (; i < units.size(); ++i) out[i] = static_cast<Narrow>(units[i]);
}

// A str of UTF-16 or UTF-32 units, stored at the narrowest width that holds them, as CPython
// requires of every str. Many units are tested and narrowed at a time, where CPython's own
// constructor takes them one by one. With `whole` given (the str the units come from), a lone
// surrogate fails with the error that asking `whole` for its UTF-8 form raises.
template <class Unit>
PyResult<PyRef> str_of_wide_units(std::basic_string_view<Unit> units, PyObject* whole = nullptr) {
  const UnitSummary summary = summarize_units(units);
  if (summary.surrogate && whole != nullptr && PyUnicode_AsUTF8AndSize(whole, nullptr) == nullptr) {
    return fail_fetched();
  }
  PyRef str = PyRef::steal(PyUnicode_New(static_cast<Py_ssize_t>(units.size()), widest_character(summary.bits)));
  if (!str) return fail_fetched();
  void* data = PyUnicode_DATA(str.get());
  switch (PyUnicode_KIND(str.get())) {
    case PyUnicode_1BYTE_KIND: narrow_units(units, static_cast<Py_UCS1*>(data)); break;
    case PyUnicode_2BYTE_KIND:
      if constexpr (sizeof(Unit) == 2) {
        std::memcpy(data, units.data(), units.size() * sizeof(Unit));
      } else {
        narrow_units(units, static_cast<Py_UCS2*>(data));
      }
      break;
    default: std::memcpy(data, units.data(), units.size() * sizeof(Unit)); break;
  }
  return str;
}

}  // namespace bindings
