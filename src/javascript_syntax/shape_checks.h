#pragma once
#include <string_view>
#include <vector>

#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/syntax_tree.h"

namespace javascript_syntax {

// The forms the grammar takes but strict module code refuses and that one node and its children
// tell (literals, names, operator mixes, line breaks, declarations as bodies). Appends one
// diagnostic per refused node.
void check_shapes(const SyntaxTree& tree, std::string_view text, Goal goal, std::vector<Diagnostic>& errors);

}  // namespace javascript_syntax
