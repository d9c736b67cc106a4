#include "python_safe_eval/comments.h"

namespace python_safe_eval {

std::vector<CommentSpan> find_comments(std::string_view text) {
  std::vector<CommentSpan> comments;
  const std::size_t size = text.size();
  std::size_t i = 0;
  char quote = 0;             // the open string's quote character; 0 outside a string
  std::size_t quote_run = 0;  // 1 or 3
  while (i < size) {
    const char c = text[i];
    if (quote == 0) {
      if (c == '\'' || c == '"') {
        quote = c;
        quote_run = i + 2 < size && text[i + 1] == c && text[i + 2] == c ? 3 : 1;
        i += quote_run;
      } else if (c == '#') {
        std::size_t end = i + 1;
        while (end < size && text[end] != '\n' && text[end] != '\r') ++end;
        comments.push_back({i, end});
        i = end;
      } else {
        ++i;
      }
      continue;
    }
    if (c == '\\' && i + 1 < size) {
      i += 2;
    } else if (c == quote) {
      std::size_t run = 1;
      while (run < quote_run && i + run < size && text[i + run] == quote) ++run;
      if (run == quote_run) {
        quote = 0;
        i += run;
      } else {
        ++i;
      }
    } else {
      ++i;
    }
  }
  return comments;
}

}  // namespace python_safe_eval
