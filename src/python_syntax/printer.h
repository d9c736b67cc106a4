#pragma once
#include <expected>
#include <string>

#include "python_syntax/syntax_error.h"
#include "python_syntax/tree.h"

namespace python_syntax {

// Prints the tree as Python source on one line, in the conventions of Python's `ast.unparse`:
// ", " between items, blanks around binary and comparison operators, `k=v`, `lambda a: b`,
// and only the parentheses that precedence and the grammar need. The whole expression is
// printed at the lowest precedence, so a tuple goes without parentheses; a walrus, a yield
// and a tuple with a starred item keep theirs, as `eval` needs them.
//
// Literals:
// - Numbers print their source text (1_000, 0xFF, 1e3 stay as written).
// - A str or bytes literal prints its value, as one literal even when the source joined
//   several, in the quotes `repr` would choose: the first written part's quote (a single
//   quote for a literal without parts, as a rewrite makes them), switched to the other when
//   the value holds that quote and not the other. Raw and triple-quoted sources print as
//   plain escaped literals, so the output never spans lines; a leading u prefix stays.
// - f- and t-strings print as one string with the same quote choice. A self-documenting
//   field {x=} prints as its text followed by {x!r}, which Python reads the same way.
//   Strings inside a field prefer the quote the enclosing strings do not use.
// - A name whose normalised spelling is a keyword (from a full-width spelling) prints with
//   its first letter full-width, which Python reads back as the same name.
//
// The printer recurses once per level of the tree, a chain counting as one (see chain_link):
// where less than the stack guard's margin is left of the calling thread's stack, the tree is
// refused as too deep for it (kTooDeepForStack) at the node reached.
std::expected<std::string, SyntaxError> print_expression(const Expression& tree);

}  // namespace python_syntax
