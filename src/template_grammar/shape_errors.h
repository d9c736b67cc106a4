#pragma once
#include <cstddef>
#include <string_view>

#include "template_grammar/parse_error.h"

namespace template_grammar {

// Reports of grammar output that lacks a child it always has for accepted input. The range is
// the node's, in the text being converted, moved by `byte_offset` into `source`.

// "html_raw should contain html_raw_end_tag", at the html_raw node.
ParseError raw_end_tag_missing_error(std::string_view source, std::size_t byte_offset, std::size_t start,
                                     std::size_t end);

// "html_self_closing_tag should contain html_tag_name", at the html_self_closing_tag node.
ParseError self_closing_name_missing_error(std::string_view source, std::size_t byte_offset, std::size_t start,
                                           std::size_t end);

}  // namespace template_grammar
