/*
 * Finds one attribute's value by walking a tag's written content from left to right. The element
 * name is passed over first; then each round reads a name, an optional `=` and a value, and moves
 * the shared index past them before comparing names. The first attribute with the wanted name
 * settles the result, well formed or not. The value is a view into the tag content, so it must not
 * outlive that text.
 */
#include "html_transform/tracked_attribute.h"

#include "html_transform/ascii.h"

namespace html_transform {
namespace {

template <class Unit>
std::size_t skip_xml_whitespace(std::basic_string_view<Unit> text, std::size_t i) {
  while (i < text.size() && is_xml_whitespace(text[i])) ++i;
  return i;
}

}  // namespace

template <class Unit>
std::optional<std::basic_string_view<Unit>> tracked_attribute_value(std::basic_string_view<Unit> tag_content,
                                                                    std::basic_string_view<Unit> name) {
  std::size_t i = 0;
  while (i < tag_content.size() && !is_xml_whitespace(tag_content[i])) ++i;  // the element name
  for (i = skip_xml_whitespace(tag_content, i); i < tag_content.size(); i = skip_xml_whitespace(tag_content, i)) {
    const std::size_t name_start = i;
    while (i < tag_content.size() && !is_xml_whitespace(tag_content[i]) && tag_content[i] != '=') ++i;
    const std::basic_string_view<Unit> attribute_name = tag_content.substr(name_start, i - name_start);
    bool well_formed = false;
    std::basic_string_view<Unit> value;
    if (std::size_t j = skip_xml_whitespace(tag_content, i); j < tag_content.size() && tag_content[j] == '=') {
      j = skip_xml_whitespace(tag_content, j + 1);
      if (j < tag_content.size() && (tag_content[j] == '"' || tag_content[j] == '\'')) {
        const std::size_t close = tag_content.find(tag_content[j], j + 1);
        well_formed = close != std::basic_string_view<Unit>::npos;
        if (well_formed) value = tag_content.substr(j + 1, close - j - 1);
        // An unclosed quote takes in the rest of the tag, so no later attribute is looked at.
        i = well_formed ? close + 1 : tag_content.size();
      } else {
        while (j < tag_content.size() && !is_xml_whitespace(tag_content[j])) ++j;
        // An unquoted value is skipped up to whitespace: in `a=b c="1"` the scan resumes before
        // `c`, which can still be found.
        i = j;
      }
    }
    if (attribute_name == name) {
      // An empty value such as `id=""` is returned as an empty view, distinct from nullopt. A
      // stray `="x"` reads as an empty name and never yields a value.
      if (well_formed && !attribute_name.empty()) return value;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

template std::optional<std::string_view> tracked_attribute_value(std::string_view, std::string_view);
template std::optional<std::u16string_view> tracked_attribute_value(std::u16string_view, std::u16string_view);
template std::optional<std::u32string_view> tracked_attribute_value(std::u32string_view, std::u32string_view);

}  // namespace html_transform
