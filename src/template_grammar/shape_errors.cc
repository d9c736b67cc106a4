/*
 * Fixes the wording of two missing-child errors and passes the range on unshifted, with
 * `byte_offset` beside it, so callers must not add the offset to `start` or `end` themselves.
 */
#include "template_grammar/shape_errors.h"

namespace template_grammar {

ParseError raw_end_tag_missing_error(std::string_view source, std::size_t byte_offset, std::size_t start,
                                     std::size_t end) {
  return error_at_range(source, byte_offset, start, end, "html_raw should contain html_raw_end_tag");
}

ParseError self_closing_name_missing_error(std::string_view source, std::size_t byte_offset, std::size_t start,
                                           std::size_t end) {
  return error_at_range(source, byte_offset, start, end, "html_self_closing_tag should contain html_tag_name");
}

}  // namespace template_grammar
