#pragma once
// The conversion of one template text (a whole template, or a template nested in an attribute
// value) from the grammar's match nodes into a `Template`.
#include <string_view>

#include "stack_guard/stack_guard.h"
#include "template_grammar/parse_error.h"
#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_tree::Template;

// Positions are shifted into the source by the context's offsets.
ParseResult<Template> convert_pairs(const TokenText& text, const ParserContext& context);

// Converts the content of `value` (an attribute's inner value, or the part of it between `<>`
// and `</>`) as a complete template placed where the token lies in the source. A value nested in
// a value is a level deeper on the stack, each level a few KiB of the conversion's frames: each
// asks for room first.
inline ParseResult<Template> parse_nested_template(const Token& value, const ParserContext& context) {
  if (stack_guard::exhausted()) return std::unexpected(template_grammar::template_stack_refusal());
  return convert_pairs(value.content, context.nested_at(value));
}

}  // namespace template_parser
