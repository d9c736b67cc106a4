#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "html_transform/ascii.h"
#include "tag_vocabulary/tag_tables.h"

namespace html_transform {

// How an element's content is read: void elements (area, br, img, ...) have none and no end
// tag; raw-text elements (script, style, textarea, title) hold text, not markup.
enum class ElementClass : std::uint8_t { ordinary, void_element, raw_text };

namespace element_names_detail {

inline constexpr std::array<std::string_view, 4> kRawTextElements = {"script", "style", "textarea", "title"};

// Per ASCII letter (lower case), one bit for each length of a known name that starts with it,
// so that most names, `div`, `td`, `span`, are found ordinary by their first unit and length.
inline constexpr std::array<std::uint16_t, 26> kKnownLengths = [] {
  std::array<std::uint16_t, 26> lengths{};
  const auto add = [&lengths](std::string_view name) { lengths[name[0] - 'a'] |= 1u << name.size(); };
  for (std::string_view name : tag_vocabulary::kHtmlVoidElements) add(name);
  for (std::string_view name : kRawTextElements) add(name);
  return lengths;
}();

template <class Unit>
constexpr bool may_be_known(std::basic_string_view<Unit> name) {
  if (name.empty() || name.size() > 8) return false;
  // Setting bit 5 folds A-Z to a-z and takes no other unit into a-z.
  const char32_t letter = (unit_value(name[0]) | 0x20) - U'a';
  return letter < kKnownLengths.size() && (kKnownLengths[letter] >> name.size() & 1) != 0;
}

// A name of at most 8 ASCII characters, letters folded to lower case, packed into one word, so
// classifying a name is a handful of word comparisons. A shorter name has its length in the top
// byte; an eighth character fills it, and one below 8 would pass for a length, so such a name
// is not packed (no known name has one).
template <class Unit>
constexpr std::optional<std::uint64_t> packed_name(std::basic_string_view<Unit> name) {
  if (name.size() > 8 || (name.size() == 8 && static_cast<std::uint32_t>(name[7]) < 8)) return std::nullopt;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto unit = static_cast<std::uint32_t>(name[i]);
    if constexpr (sizeof(Unit) == 1) unit &= 0xFF;
    if (unit > 0x7F) return std::nullopt;
    if (unit >= 'A' && unit <= 'Z') unit += 32;
    packed |= std::uint64_t{unit} << (8 * i);
  }
  return name.size() == 8 ? packed : packed | (std::uint64_t{name.size()} << 56);
}

ElementClass classify_packed(std::uint64_t packed);

}  // namespace element_names_detail

// The class of an element name, compared ASCII case-insensitively. `Unit` is a byte of UTF-8
// or Latin-1 text, or a UTF-16 or UTF-32 code unit; the names are all ASCII.
template <class Unit>
ElementClass classify_element(std::basic_string_view<Unit> name) {
  if (!element_names_detail::may_be_known(name)) return ElementClass::ordinary;
  const auto packed = element_names_detail::packed_name(name);
  return packed ? element_names_detail::classify_packed(*packed) : ElementClass::ordinary;
}

}  // namespace html_transform
