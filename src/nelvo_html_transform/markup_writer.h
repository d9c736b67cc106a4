#pragma once
#include <string>

#include "nelvo_html_transform/markup_events.h"

namespace nelvo_html_transform {

// Appends an event in its written form. Start and empty-element tags go through
// `write_tag`; the end of input writes nothing.
void write_event(std::string& out, const MarkupEvent& event);

// Appends `<`, the tag content, every appended ` name=""`, then `>` or, for an
// empty-element tag, `/>`.
void write_tag(std::string& out, const StartTag& tag, bool empty_element);

}  // namespace nelvo_html_transform
