/*
 * Reformats one Python expression and checks the result against the original before handing it
 * out. The text is parsed, wrapped in a call, laid out to the width and printed; the candidate is
 * then cut out of the printed wrapper, parsed again and compared in tree and comments. A step that
 * fails returns a failure naming that step. A wrapper printed elsewhere can enter at the cutting
 * stage and goes through the same checks.
 */
#include "python_syntax/formatter.h"

#include <fmt/format.h>

#include "python_syntax/comment_placement.h"
#include "python_syntax/debug_form.h"
#include "python_syntax/layout.h"
#include "python_syntax/parser.h"
#include "python_syntax/suppression.h"
#include "python_syntax/text_block.h"

namespace python_syntax {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

std::string_view trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kWhiteSpace);
  // Text of nothing but blanks ends here; substr would throw on npos as a start.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kWhiteSpace) + 1 - start);
}

bool spans_line_break(std::string_view text, std::uint32_t start, std::uint32_t end) {
  return text.substr(start, end - start).find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

// Strings inside an f- or t-string are not tested on their own, since the range of the outermost
// one covers them.
bool has_multiline_string(std::string_view text, const std::vector<Token>& tokens) {
  std::size_t open = 0;  // f- and t-strings open around the current token
  std::uint32_t outer_start = 0;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case TokenKind::String:
        if (open == 0 && spans_line_break(text, token.range.start, token.range.end)) return true;
        break;
      case TokenKind::FStringStart:
      case TokenKind::TStringStart:
        if (open++ == 0) outer_start = token.range.start;
        break;
      case TokenKind::FStringEnd:
      case TokenKind::TStringEnd:
        // Tests only when the outermost string closes: in f"{f'{x}'}" the count goes 1, 2, 1, 0. A
        // line break inside a replacement field counts too. The check for open > 0 keeps the
        // unsigned count from wrapping.
        if (open > 0 && --open == 0 && spans_line_break(text, outer_start, token.range.end)) return true;
        break;
      default: break;
    }
  }
  return false;
}

// The outer parentheses of `text` go when what they hold is an expression of its own.
std::string without_outer_parentheses(std::string text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return text;
  // trim returns a view into the dedented text, so the copy is made within the same statement.
  std::string inside(trim(dedent_block(std::string_view(text).substr(1, text.size() - 2))));
  // Shows whether the two parentheses are a pair: (a) + (b) leaves a) + (b, which does not parse,
  // so the text stays as it was. One pair goes per call.
  if (!parse_expression(inside, ExpressionMode::Bracketed)) return text;
  return inside;
}

std::string_view line_ending_text(LineEnding line_ending) {
  switch (line_ending) {
    case LineEnding::CrLf: return "\r\n";
    case LineEnding::Cr: return "\r";
    default: return "\n";
  }
}

// Text that does not parse counts as having no such string.
bool has_multiline_string(std::string_view text) {
  const auto parsed = parse_expression(text, ExpressionMode::Bracketed);
  return parsed && has_multiline_string(text, parsed->tokens);
}

namespace {

std::unexpected<FormatFailure> refused(FormatStep step) { return std::unexpected(FormatFailure{step}); }

// Nesting that is too deep is recognised by its description, so the parser must report it with
// this very constant.
std::unexpected<FormatFailure> refused(FormatStep step, const SyntaxError& error) {
  return std::unexpected(
      FormatFailure{step, error.description, error.description == kNestedTooDeeply, error.for_stack});
}

// Steps 7 on: the candidate out of the printed wrapper, checked against the original parse.
std::expected<std::string, FormatFailure> take_candidate(const ParsedExpression& original,
                                                         const std::vector<CommentPlacement>& comments,
                                                         std::string_view printed, std::string_view ending) {
  const std::string suffix = fmt::format("){}", ending);
  // The length is tested first so that prefix and suffix cannot overlap and the subtraction below
  // cannot wrap.
  if (printed.size() < 2 + suffix.size() || !printed.starts_with("x(") || !printed.ends_with(suffix)) {
    return refused(FormatStep::WrapperShape);
  }
  // With "\n" as ending, "x(a + b)\n" has 9 bytes; 2 go in front and 2 behind, which leaves the 5
  // of a + b.
  const std::string_view inner = printed.substr(2, printed.size() - 2 - suffix.size());
  const std::string candidate = without_outer_parentheses(std::string(trim(dedent_block(inner))));

  const auto result = parse_expression(candidate, ExpressionMode::Bracketed);
  if (!result) return refused(FormatStep::ParseCandidate, result.error());
  const std::optional<std::string> form = comparable_form(result->tree);
  const std::optional<std::string> original_form = comparable_form(original.tree);
  // As the layout refuses a tree it cannot walk on what is left of the stack.
  if (!form || !original_form) return refused(FormatStep::Layout, stack_refusal({}));
  if (form != original_form) return refused(FormatStep::CompareTree);
  // Catches a comment that the layout lost, changed or placed elsewhere, which the tree comparison
  // cannot see.
  if (collect_expression_comments(candidate, result->tokens) != comments) return refused(FormatStep::CompareComments);
  return candidate;
}

}  // namespace

std::expected<std::string, FormatFailure> candidate_from_printed_wrapper(std::string_view text, std::string_view printed,
                                                                        LineEnding line_ending) {
  const auto original = parse_expression(text, ExpressionMode::Bracketed);
  if (!original) return refused(FormatStep::ParseExpression, original.error());
  return take_candidate(*original, collect_expression_comments(text, original->tokens), printed,
                        line_ending_text(line_ending));
}

std::expected<std::string, FormatFailure> format_expression(std::string_view text, std::uint16_t width,
                                                           LineEnding line_ending) {
  const auto original = parse_expression(text, ExpressionMode::Bracketed);
  if (!original) return refused(FormatStep::ParseExpression, original.error());
  const std::vector<CommentPlacement> comments = collect_expression_comments(text, original->tokens);
  // A string across lines would move with a new indent, and changed text is no layout.
  if (has_suppression_comment(text, original->tokens) || has_multiline_string(text, original->tokens)) {
    // Handed back exactly as given, with its own blanks and parentheses.
    return std::string(text);
  }

  const std::string_view ending = line_ending_text(line_ending);
  // The line break after the text matters: if the text ends in a comment, the closing brackets
  // would otherwise become part of it.
  const std::string wrapper = fmt::format("x(({}{}{})){}", ending, text, ending, ending);
  const auto wrapped = parse_expression(wrapper, ExpressionMode::CallWrapper);
  if (!wrapped) return refused(FormatStep::ParseWrapper, wrapped.error());
  const auto document = layout_expression(wrapper, *wrapped);
  if (!document) return refused(FormatStep::Layout, document.error());
  // The opening x( and one indent are each two columns wide and do not stay in the candidate, so a
  // width of 80 is printed at 82.
  return take_candidate(*original, comments, document->print(std::size_t{width} + 2, 2, ending), ending);
}

}  // namespace python_syntax
