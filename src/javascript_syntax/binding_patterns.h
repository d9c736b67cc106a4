#pragma once
#include <cstdint>
#include <vector>

#include "javascript_syntax/syntax_tree.h"

namespace javascript_syntax {

// The identifiers a declaration pattern binds (`a`, `{ b, c: d = 1 }`, `[e, ...f]`), in source
// order; default values and computed keys are not entered. Nodes of other kinds inside the
// pattern (which a declaration may not hold) are skipped.
void collect_bound_identifiers(const SyntaxTree& tree, std::uint32_t pattern, std::vector<std::uint32_t>& out);

// True for an identifier that names a variable: `identifier`, the grammar's `undefined` and
// the shorthand pattern form.
bool is_binding_identifier(Kind kind);

}  // namespace javascript_syntax
