#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "python_syntax/token.h"

namespace python_syntax {

// Where one `#` comment of an expression stands among its tokens. A layout that keeps every
// placement equal keeps every comment in its place.
struct CommentPlacement {
  std::string text;                     // without its "#", trimmed of Unicode White_Space
  std::optional<std::string> previous;  // the nearest neighbour before it, as `describe_token` writes it
  std::optional<std::string> next;      // the nearest neighbour after it
  bool same_line = false;               // a previous neighbour ends on the comment's line

  friend bool operator==(const CommentPlacement&, const CommentPlacement&) = default;
};

// "Name:x", "Rpar:)": the token's kind name, a colon, and its source text.
std::string describe_token(std::string_view text, const Token& token);

// True for the tokens a comment never has as a neighbour: comments, line breaks of both kinds
// and the end of the text.
bool is_comment_neighbour_skipped(TokenKind kind);

// The placements of the comments among `tokens` (all tokens of `text`, as the parser returns
// them), in text order.
std::vector<CommentPlacement> collect_expression_comments(std::string_view text, const std::vector<Token>& tokens);

}  // namespace python_syntax
