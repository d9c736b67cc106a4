#pragma once
#include <expected>
#include <string_view>

#include "python_syntax/syntax_error.h"
#include "python_syntax/tokenizer.h"
#include "python_syntax/tree.h"

namespace python_syntax {

// Parses `text` as one Python expression in the current syntax (what `eval` accepts, with
// f-strings of Python 3.12 and t-strings of 3.14), or gives the first syntax error. Ranges are
// UTF-8 byte offsets into `text`. Accepted, because only Python's compiler refuses them and a
// caller may want to refuse them itself: await and yield anywhere, async comprehensions, a
// walrus that rebinds a comprehension variable, repeated lambda parameters and keyword
// arguments. Nesting deeper than `kMaxNesting` is a syntax error. `enclosure` as for `tokenize`.
std::expected<Expression, SyntaxError> parse_expression(std::string_view text, Enclosure enclosure = Enclosure::none);

}  // namespace python_syntax
