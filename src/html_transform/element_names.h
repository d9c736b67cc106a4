#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "html_transform/ascii.h"
#include "tag_vocabulary/tag_tables.h"

namespace html_transform {

// How an element's content is read. Void elements (area, br, img, ...) have none and no end
// tag. The others below hold text, not markup, as a browser's tokenizer reads them: the text
// of a raw-text element runs to its end tag; a script's does too, except inside the `<!--`
// stretches where it may hold `<script>...</script>` as text; plaintext runs to the end.
enum class ElementClass : std::uint8_t { ordinary, void_element, raw_text, script, plaintext };

constexpr bool holds_text(ElementClass element_class) {
  return element_class == ElementClass::raw_text || element_class == ElementClass::script ||
         element_class == ElementClass::plaintext;
}

namespace element_names_detail {

// The elements whose end tag alone ends their text (title and textarea decode references in
// it, which changes nothing here; noscript reads so where scripting is on, as in browsers).
inline constexpr std::array<std::string_view, 8> kRawTextElements = {
    "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};

inline constexpr std::size_t kLongestKnownName = 9;  // plaintext

// Per first ASCII letter (lower case) and length, one bit for each last letter of a known name,
// so that most names, `div`, `td`, `span`, `table`, are found ordinary by three units.
inline constexpr auto kKnownEnds = [] {
  std::array<std::array<std::uint32_t, kLongestKnownName + 1>, 26> ends{};
  const auto add = [&ends](std::string_view name) { ends[name[0] - 'a'][name.size()] |= 1u << (name.back() - 'a'); };
  for (std::string_view name : tag_vocabulary::kHtmlVoidElements) add(name);
  for (std::string_view name : kRawTextElements) add(name);
  add("script");
  add("plaintext");
  return ends;
}();

template <class Unit>
constexpr bool may_be_known(std::basic_string_view<Unit> name) {
  if (name.empty() || name.size() > kLongestKnownName) return false;
  // Setting bit 5 folds A-Z to a-z and takes no other unit into a-z.
  const char32_t first = (unit_value(name.front()) | 0x20) - U'a';
  const char32_t last = (unit_value(name.back()) | 0x20) - U'a';
  return first < kKnownEnds.size() && last < 26 && (kKnownEnds[first][name.size()] >> last & 1) != 0;
}

// A name of ASCII letters packed five bits a letter (a-z as 1-26, either case), so classifying
// a name is one word comparison. Known names are all letters; any other name is not packed.
template <class Unit>
constexpr std::optional<std::uint64_t> packed_name(std::basic_string_view<Unit> name) {
  if (name.size() > kLongestKnownName) return std::nullopt;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (!is_ascii_letter(name[i])) return std::nullopt;
    const auto letter = static_cast<std::uint64_t>((unit_value(name[i]) | 0x20) - U'a' + 1);
    packed |= letter << (5 * i);
  }
  return packed;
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
