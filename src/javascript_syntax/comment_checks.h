#pragma once
#include <string_view>
#include <vector>

#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/syntax_tree.h"

namespace javascript_syntax {

// What the grammar's lexer takes between tokens but the language does not: a block comment
// without its end, and characters it skips as white space that are none (U+200B, U+2060,
// U+0085) outside strings, templates, regular expressions and comments.
void check_between_tokens(const SyntaxTree& tree, const std::vector<Span>& comments, std::string_view text,
                          std::vector<Diagnostic>& errors);

}  // namespace javascript_syntax
