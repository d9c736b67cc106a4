#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "python_syntax/byte_range.h"

namespace python_syntax {

// The first syntax error of a text: what is wrong, written for a Python user, and where. With
// `for_stack`, no verdict on the text: a step found too little of the calling thread's stack
// left to read it (kTooDeepForStack), and the same text may pass on a larger stack.
struct SyntaxError {
  std::string description;
  ByteRange range;
  bool for_stack = false;
};

// How the parser and the layout refuse a text nested deeper than their limits, the same on every
// thread, and deeper than what is left of the calling thread's stack.
inline constexpr std::string_view kNestedTooDeeply = "expression is nested too deeply";
inline constexpr std::string_view kTooDeepForStack = "expression is too deep for this thread's stack";

// The refusal of a step that found too little of the calling thread's stack left, at `range`.
inline SyntaxError stack_refusal(ByteRange range) { return SyntaxError{std::string(kTooDeepForStack), range, true}; }

// Brackets may nest this deep (those around a text read in Bracketed mode, in a whole-text
// enclosure or in a call wrapper aside), as in Python's tokenizer. Deeper input is a syntax error.
inline constexpr std::size_t kMaxNesting = 200;
// The refusal of brackets nested deeper than kMaxNesting.
inline constexpr std::string_view kTooManyNestedBrackets = "too many nested parentheses";

// A parsed tree is at most this high (one node more under a call wrapper), a chain counting as
// one (see chain_link): Python 3.11 compiles no higher expression from a call stack about 500
// frames deep, as its compiler spends three levels of its recursion limit of 1,000 on each frame
// in use and one on each level of the tree. Higher input is a syntax error. The walks that recurse
// once per level stop where their thread's stack runs short (stack_guard).
inline constexpr std::size_t kMaxHeight = 1500;

// Texts at or beyond this size are refused: offsets are 32-bit.
inline constexpr std::size_t kMaxTextSize = std::size_t{1} << 31;

}  // namespace python_syntax
