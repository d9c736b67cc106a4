#pragma once
#include <optional>

#include "python_syntax/syntax_error.h"
#include "python_syntax/tree.h"

namespace python_syntax {

// What Python's compiler refuses in an expression that its parser accepts, with the compiler's
// message and range: a lambda parameter named twice, a keyword argument given twice, a binding
// of __debug__ (lambda parameter, keyword argument, walrus or comprehension target), a starred
// replacement field of an f- or t-string, and comprehension targets that cannot be unpacked
// (a bare *target, two starred targets, too many targets before a starred one). When there are
// several, the one Python reports: a repeated parameter first, then the others in the order
// Python compiles the expression. Await, yield and async comprehensions are left to the caller.
// `tree` is one the parser made: it looks only where the parser saw a node that can hold such
// an error (Expression::may_not_compile_from).
std::optional<SyntaxError> find_compile_error(const Expression& tree);

}  // namespace python_syntax
