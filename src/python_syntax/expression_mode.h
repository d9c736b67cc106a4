#pragma once
#include <cstdint>

namespace python_syntax {

// How the text around an expression is read.
enum class ExpressionMode : std::uint8_t {
  // As `eval` reads it: one logical line, the first not indented.
  Eval,
  // As if inside one pair of parentheses: line breaks and indentation are free, and a bare
  // walrus, tuple, yield or generator is accepted; a closer may not close that pair.
  Bracketed,
  // As Eval, for x((text)), a call wrapped around a text read in Bracketed mode: the call and
  // its two brackets are the wrapper's, not nesting of the text's own.
  CallWrapper,
};

}  // namespace python_syntax
