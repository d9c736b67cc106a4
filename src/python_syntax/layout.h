#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "python_syntax/document.h"
#include "python_syntax/parser.h"

namespace python_syntax {

// The document of a parsed expression: its significant tokens in order, each written as its
// source text (names as written, every string literal whole), with the spacing of
// `print_expression`, the parentheses as written, and these groups:
// - a bracket (call, subscript, display, comprehension, grouping parentheses) breaks as one
//   item per line, indented, with the closer on its own line; a comma is added after the
//   last item when it breaks, except after a sole unparenthesised generator argument or a
//   sole parenthesised one, in a subscript of one item, and when a comment stands before
//   the closer. A trailing comma as written keeps its bracket broken, except the one a
//   one-element tuple or subscript needs;
// - chains of one precedence (and, or, comparisons, binary operators, if/else, the clauses
//   of a comprehension, the parts of an implicit concatenation) break before each operator.
// A comment stays between the same two tokens, on its line when it followed a token there
// and on a line of its own otherwise, and breaks every group around it. The tokens of
// `parsed` must be those of `text`. Fails, with a description and no range, only on a tree and
// tokens that do not belong together, on a tree higher than its limit, and for the stack.
std::expected<Document, SyntaxError> layout_expression(std::string_view text, const ParsedExpression& parsed);

}  // namespace python_syntax
