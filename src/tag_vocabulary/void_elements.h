#pragma once
#include <string_view>

namespace nelvo_template_parser {

// True for the HTML void elements (kHtmlVoidElements), ASCII letters compared without regard
// to case and every other byte exactly.
bool is_void_element(std::string_view tag_name);

}  // namespace nelvo_template_parser
