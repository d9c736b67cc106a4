#include "python_safe_eval/comments.h"

#include "python_syntax/tokenizer.h"

namespace python_safe_eval {

std::vector<CommentSpan> find_comments(std::string_view text) {
  std::vector<CommentSpan> comments;
  // Most expressions have no `#` at all; they need no second pass of the tokenizer.
  if (text.find('#') == std::string_view::npos) return comments;
  const auto tokens = python_syntax::tokenize(text);
  if (!tokens) return comments;
  for (const python_syntax::Token& token : *tokens) {
    if (token.kind == python_syntax::TokenKind::Comment) comments.push_back({token.range.start, token.range.end});
  }
  return comments;
}

}  // namespace python_safe_eval
