#pragma once
// Unicode White_Space trimming, as the parser's rules about text values use it.
#include <cstddef>
#include <string_view>

namespace nelvo_template_parser {

// Bytes of white space at the start of `text`.
std::size_t leading_white_space(std::string_view text);
std::string_view trim_white_space(std::string_view text);
inline bool is_blank(std::string_view text) { return leading_white_space(text) == text.size(); }

}  // namespace nelvo_template_parser
