#pragma once
#include <string_view>

namespace nelvo_html_transform {

// Elements without content or end tag (area, br, img, ...), compared ASCII case-insensitively.
bool is_void_element(std::string_view name);

// Elements whose content is not markup: script, style, textarea, title.
bool is_raw_text_element(std::string_view name);

}  // namespace nelvo_html_transform
