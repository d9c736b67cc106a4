#pragma once
#include <string_view>

namespace tag_vocabulary {

// True for the HTML void elements (kHtmlVoidElements), ASCII letters compared without regard
// to case and every other byte exactly.
bool is_void_element(std::string_view tag_name);

}  // namespace tag_vocabulary
