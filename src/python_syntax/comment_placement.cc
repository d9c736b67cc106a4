/*
 * Turns a token list into one placement record per comment, in a single pass over the tokens. Each
 * record pairs the comment's text with descriptions of the closest tokens on either side that are
 * neither comments, line breaks nor the end of the text. Token ranges are byte offsets into the
 * text passed along with them, so both must come from the same parse.
 */
#include "python_syntax/comment_placement.h"

#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace python_syntax {
namespace {

std::string_view token_text(std::string_view text, const Token& token) {
  return text.substr(token.range.start, token.range.end - token.range.start);
}

}  // namespace

std::string describe_token(std::string_view text, const Token& token) {
  std::string description(token_kind_name(token.kind));
  description += ':';
  description += token_text(text, token);
  return description;
}

bool is_comment_neighbour_skipped(TokenKind kind) {
  return kind == TokenKind::Comment || kind == TokenKind::Newline || kind == TokenKind::NonLogicalNewline ||
         kind == TokenKind::EndOfFile;
}

std::vector<CommentPlacement> collect_expression_comments(std::string_view text, const std::vector<Token>& tokens) {
  std::vector<CommentPlacement> placements;
  // The nearest neighbour before the current token, and the first one at or after an index:
  // both move forward only, so the walk is linear however many comments stand in a row.
  std::optional<std::size_t> previous;
  std::size_t next = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& token = tokens[i];
    if (token.kind != TokenKind::Comment) {
      if (!is_comment_neighbour_skipped(token.kind)) previous = i;
      continue;
    }
    // A `next` beyond i is still right, since only skipped kinds lie between. In x, #a, newline,
    // #b, newline, +, the comment at 1 moves it to 5 and the one at 3 reuses 5.
    if (next <= i) {
      next = i + 1;
      while (next < tokens.size() && is_comment_neighbour_skipped(tokens[next].kind)) ++next;
    }
    std::string_view body = token_text(text, token);
    // Only one # goes, so "## a" yields "# a".
    if (body.starts_with('#')) body.remove_prefix(1);
    CommentPlacement placement{std::string(unicode::trim_white_space(body)), std::nullopt, std::nullopt, false};
    if (previous) {
      const Token& before = tokens[*previous];
      placement.previous = describe_token(text, before);
      // Measured from the neighbour's end, so a string spanning several lines counts by its last
      // line.
      const std::string_view gap = text.substr(before.range.end, token.range.start - before.range.end);
      placement.same_line = gap.find_first_of("\r\n") == std::string_view::npos;
    }
    if (next < tokens.size()) placement.next = describe_token(text, tokens[next]);
    placements.push_back(std::move(placement));
  }
  return placements;
}

}  // namespace python_syntax
