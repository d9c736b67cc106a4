#pragma once
#include <expected>
#include <string_view>
#include <vector>

#include "python_syntax/expression_mode.h"
#include "python_syntax/host_python.h"
#include "python_syntax/syntax_error.h"
#include "python_syntax/tokenizer.h"
#include "python_syntax/tree.h"

namespace python_syntax {

// Parses `text` as one Python expression in the current syntax (what `eval` accepts, with
// f-strings of Python 3.12 and t-strings of 3.14), or gives the first syntax error. Ranges are
// UTF-8 byte offsets into `text`. Accepted, because only Python's compiler refuses them and a
// caller may want to refuse them itself: await and yield anywhere, async comprehensions, a
// walrus that rebinds a comprehension variable, and what `find_compile_error` finds. Brackets
// deeper than `kMaxNesting`, or a tree higher than `kMaxHeight`, are a syntax error. `enclosure` as for `tokenize`; `host` gives the
// limit on the digits of an integer literal (names are left to the caller, see HostPython).
std::expected<Expression, SyntaxError> parse_expression(std::string_view text, Enclosure enclosure = Enclosure::none,
                                                        const HostPython& host = HostPython{});

// A parsed expression with every token of its text: comments and line breaks included, in
// order, ending with EndOfFile.
struct ParsedExpression {
  Expression tree;
  std::vector<Token> tokens;
};

// Parses `text` as `parse_expression` does, in the given mode. In Bracketed mode the whole text
// is what a pair of parentheses may hold: an expression, a tuple (bare, or of one element with
// its comma), a generator or a yield. Empty or comment-only text is still an error.
std::expected<ParsedExpression, SyntaxError> parse_expression(std::string_view text, ExpressionMode mode);

}  // namespace python_syntax
