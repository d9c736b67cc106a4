#pragma once
#include <string>

#include "html_transform/markup_events.h"

namespace html_transform {

// Appends an event in its written form: its content between the delimiters of its kind (a
// start or empty-element tag without the attributes the transform appends); the end of input
// writes nothing.
template <class Unit>
void write_event(std::basic_string<Unit>& out, const BasicMarkupEvent<Unit>& event);

}  // namespace html_transform
