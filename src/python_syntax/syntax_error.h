#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "python_syntax/byte_range.h"

namespace python_syntax {

// The first syntax error of a text: what is wrong, written for a Python user, and where.
struct SyntaxError {
  std::string description;
  ByteRange range;
};

// How the parser and the layout refuse a text nested deeper than their limits or than what is
// left of the calling thread's stack; callers tell a depth refusal from a fault by it.
inline constexpr std::string_view kNestedTooDeeply = "expression is nested too deeply";

// Brackets may nest this deep (those around a text read in Bracketed mode, in a whole-text
// enclosure or in a call wrapper aside), and a parsed tree is at most one node higher (two
// under a call wrapper), a chain counting as one (see chain_link). Deeper input is a syntax error, so every recursive walk over a parsed tree stays
// within a small stack.
inline constexpr std::size_t kMaxNesting = 200;

// Texts at or beyond this size are refused: offsets are 32-bit.
inline constexpr std::size_t kMaxTextSize = std::size_t{1} << 31;

}  // namespace python_syntax
