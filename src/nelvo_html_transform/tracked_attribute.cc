/*
 * Looks up one attribute in the content of a tag by a single left-to-right scan, without
 * unescaping. The value returned is a view into the tag content, so it must not outlive that text.
 * The first attribute with the wanted name decides, even when it has no quoted value and the
 * answer is nullopt.
 */
#include "nelvo_html_transform/tracked_attribute.h"

#include "nelvo_html_transform/ascii.h"

namespace nelvo_html_transform {
namespace {

std::size_t skip_xml_whitespace(std::string_view text, std::size_t i) {
  while (i < text.size() && is_xml_whitespace(text[i])) ++i;
  return i;
}

}  // namespace

std::optional<std::string_view> tracked_attribute_value(std::string_view tag_content, std::string_view name) {
  std::size_t i = 0;
  while (i < tag_content.size() && !is_xml_whitespace(tag_content[i])) ++i;  // the element name
  for (i = skip_xml_whitespace(tag_content, i); i < tag_content.size(); i = skip_xml_whitespace(tag_content, i)) {
    const std::size_t name_start = i;
    while (i < tag_content.size() && !is_xml_whitespace(tag_content[i]) && tag_content[i] != '=') ++i;
    const std::string_view attribute_name = tag_content.substr(name_start, i - name_start);
    bool well_formed = false;
    std::string_view value;
    // Whitespace may surround the equals sign. Without one, i stays at the end of the name, so the
    // next pass starts at the following attribute.
    if (std::size_t j = skip_xml_whitespace(tag_content, i); j < tag_content.size() && tag_content[j] == '=') {
      j = skip_xml_whitespace(tag_content, j + 1);
      if (j < tag_content.size() && (tag_content[j] == '"' || tag_content[j] == '\'')) {
        const std::size_t close = tag_content.find(tag_content[j], j + 1);
        well_formed = close != std::string_view::npos;
        if (well_formed) value = tag_content.substr(j + 1, close - j - 1);
        // An unclosed quote swallows the rest of the tag, which ends the scan.
        i = well_formed ? close + 1 : tag_content.size();
      } else {
        while (j < tag_content.size() && !is_xml_whitespace(tag_content[j])) ++j;
        // An unquoted value is skipped whole so that it is not read as a name, and it leaves
        // well_formed false.
        i = j;
      }
    }
    if (attribute_name == name) {
      if (well_formed && !attribute_name.empty()) return value;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace nelvo_html_transform
