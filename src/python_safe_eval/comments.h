#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace python_safe_eval {

// A `#` comment of a text: from the `#` up to the next LF or CR, or to the end of the text.
struct CommentSpan {
  std::size_t start;  // offset of the `#`
  std::size_t end;
};

// The comments of `text`, a text that parses as Python, in order. They are read from Python's
// own tokens: a `#` inside a string is none, and neither is one inside a string nested in an
// f-string's replacement field, while a comment inside a field of a triple-quoted f-string is
// one. A text that does not tokenize has none.
std::vector<CommentSpan> find_comments(std::string_view text);

}  // namespace python_safe_eval
