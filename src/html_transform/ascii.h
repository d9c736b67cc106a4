#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace html_transform {

// Unit classes of the scanners, for a byte of UTF-8 or Latin-1 text or a UTF-16 or UTF-32 code
// unit: every delimiter is ASCII, and no unit of a longer character is. Names compare ASCII
// case-insensitively: only A-Z fold, so no Unicode case tables are needed and other characters
// compare exactly.

// TAB, LF, FF, CR, SPACE: what separates names and attributes in HTML.
template <class Unit>
constexpr bool is_html_whitespace(Unit unit) {
  return unit == '\t' || unit == '\n' || unit == '\f' || unit == '\r' || unit == ' ';
}

// TAB, LF, CR, SPACE: the separators of the event reader, which follows XML here.
template <class Unit>
constexpr bool is_xml_whitespace(Unit unit) {
  return unit == '\t' || unit == '\n' || unit == '\r' || unit == ' ';
}

// The unit as a number, a byte read unsigned.
template <class Unit>
constexpr char32_t unit_value(Unit unit) {
  if constexpr (sizeof(Unit) == 1) return static_cast<unsigned char>(unit);
  return static_cast<char32_t>(unit);
}

// The delimiters that end what the scanners read, as bits per ASCII unit, so that a scan loop
// tests one table entry per unit.
enum UnitClass : std::uint8_t {
  kEndsTagName = 1,        // HTML whitespace, `/`, `>`
  kEndsAttributeName = 2,  // HTML whitespace, `/`, `=`, `>`
  kEndsUnquotedValue = 4,  // HTML whitespace, `>`
  kTagDelimiter = 8,       // `"`, `'`, `>`: what a start tag's extent depends on
};

inline constexpr std::array<std::uint8_t, 128> kUnitClasses = [] {
  std::array<std::uint8_t, 128> classes{};
  for (char space : {'\t', '\n', '\f', '\r', ' '}) {
    classes[space] = kEndsTagName | kEndsAttributeName | kEndsUnquotedValue;
  }
  classes['/'] = kEndsTagName | kEndsAttributeName;
  classes['='] = kEndsAttributeName;
  classes['>'] = kEndsTagName | kEndsAttributeName | kEndsUnquotedValue | kTagDelimiter;
  classes['"'] = classes['\''] = kTagDelimiter;
  return classes;
}();

template <class Unit>
constexpr bool in_class(Unit unit, std::uint8_t classes) {
  const char32_t value = unit_value(unit);
  return value < kUnitClasses.size() && (kUnitClasses[value] & classes) != 0;
}

// The first index at or after `from` whose unit is in `classes`, or the end of `text`.
template <class Unit>
constexpr std::size_t find_class(std::basic_string_view<Unit> text, std::size_t from, std::uint8_t classes) {
  while (from < text.size() && !in_class(text[from], classes)) ++from;
  return from;
}

template <class Unit>
constexpr bool is_ascii_letter(Unit unit) {
  return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
}

template <class Unit>
constexpr Unit to_ascii_lower(Unit unit) {
  return unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit + 32) : unit;
}

// Whether `text` holds the ASCII `prefix` at `at`, unit for unit.
template <class Unit>
constexpr bool has_ascii_at(std::basic_string_view<Unit> text, std::size_t at, std::string_view prefix) {
  if (at > text.size() || text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[at + i] != static_cast<Unit>(prefix[i])) return false;
  }
  return true;
}

template <class A, class B>
constexpr bool equals_ascii_case_insensitive(std::basic_string_view<A> a, std::basic_string_view<B> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (unit_value(to_ascii_lower(a[i])) != unit_value(to_ascii_lower(b[i]))) return false;
  }
  return true;
}

}  // namespace html_transform
