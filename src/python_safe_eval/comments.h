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

// The comments of `text` in order. Strings are skipped by pairing quote characters (single or
// triple, a backslash escaping the next byte); prefixes and replacement fields are not read.
std::vector<CommentSpan> find_comments(std::string_view text);

}  // namespace python_safe_eval
