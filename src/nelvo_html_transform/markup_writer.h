#pragma once
#include <string>
#include <string_view>

#include "nelvo_html_transform/markup_events.h"

namespace nelvo_html_transform {

// Appends an event in its written form. Start and empty-element tags go through
// `write_tag`; the end of input writes nothing.
void write_event(std::string& out, const MarkupEvent& event);

// Appends `<`, the tag content as read, the `splice_text` of the attributes appended to it,
// then `>` or, for an empty-element tag, `/>`.
void write_tag(std::string& out, std::string_view content, std::string_view appended, bool empty_element);

}  // namespace nelvo_html_transform
