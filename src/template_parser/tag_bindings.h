#pragma once
// The attributes through which a tag reads or defines template variables: the loop clause of
// `<n-for each>` and of the `n-for` attribute, the condition of `<n-if>`/`<n-elif>`, and the
// `data` and `fallback` bindings of `<n-fill>`.
#include <string_view>
#include <vector>

#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_tree::HtmlAttr;

// Rewrites those attributes in place and returns the variables the tag introduces.
// `start_tag` is the tag's token, where a missing `each` is reported.
ParseResult<std::vector<Token>> resolve_tag_bindings(std::string_view tag_name, const Token& start_tag,
                                                     std::vector<HtmlAttr>& attrs, const ParserContext& context);

}  // namespace template_parser
