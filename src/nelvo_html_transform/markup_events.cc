/*
 * Cuts the element name off a tag's content; content without XML whitespace is all name.
 */
#include "nelvo_html_transform/markup_events.h"

#include "nelvo_html_transform/ascii.h"

namespace nelvo_html_transform {

std::string_view StartTag::name() const {
  std::size_t end = 0;
  while (end < content.size() && !is_xml_whitespace(content[end])) ++end;
  return content.substr(0, end);
}

}  // namespace nelvo_html_transform
