/*
 * Recognises comments that switch a formatter off or on. The overload taking only an expression
 * parses it and passes the tokens on; the other picks out the comment tokens and tests each with
 * is_suppression_comment until one matches.
 */
#include "python_syntax/suppression.h"

#include <array>

#include "python_syntax/parser.h"

namespace python_syntax {
namespace {

struct Directive {
  std::string_view tool;  // up to the colon
  std::string_view word;  // after the colon and its optional blank
};

constexpr std::array kSuppressionDirectives{
    Directive{"fmt", "off"}, Directive{"fmt", "on"}, Directive{"fmt", "skip"},
    Directive{"yapf", "disable"}, Directive{"yapf", "enable"},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f'; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_suppression_comment(std::string_view comment) {
  if (!comment.starts_with('#')) return false;
  const std::string_view body = trim_blanks(comment.substr(1));
  for (const Directive& directive : kSuppressionDirectives) {
    // The one-character substr is empty when nothing follows the tool, so a bare "# fmt" fails
    // here without reading past the end.
    if (!body.starts_with(directive.tool) || body.substr(directive.tool.size(), 1) != ":") continue;
    std::string_view rest = body.substr(directive.tool.size() + 1);
    // Drops a single blank, and the rest must equal the word exactly: "fmt:  off" with two blanks
    // does not match.
    if (rest.starts_with(' ')) rest.remove_prefix(1);
    if (rest == directive.word) return true;
  }
  return false;
}

bool has_suppression_comment(std::string_view text, const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (token.kind != TokenKind::Comment) continue;
    // Ranges are offsets into `text`, so the tokens must come from that same text.
    if (is_suppression_comment(text.substr(token.range.start, token.range.end - token.range.start))) return true;
  }
  return false;
}

bool has_suppression_comment(std::string_view expression) {
  const auto parsed = parse_expression(expression, ExpressionMode::Bracketed);
  // Text that does not parse gives false, even if it holds such a comment.
  return parsed && has_suppression_comment(expression, parsed->tokens);
}

}  // namespace python_syntax
