/*
 * Lays out the Python found in templates through the `python_syntax` library and turns its
 * failures into the formatter's own errors. A plain expression goes to the library directly; a
 * loop clause is no expression by itself, so it is wrapped in a generator expression, laid out,
 * cut out again and checked against the syntax and comments it started with. Two further questions
 * are answered from the text: whether it must stay as written, and whether it holds only comments.
 * `ExpressionLayouts` puts a memory in front of the layouts and the first question, so repeated
 * texts are worked out once.
 */
#include "template_formatter/python_expressions.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

#include "keyed_hash/keyed_hash.h"
#include "python_syntax/comment_placement.h"
#include "python_syntax/debug_form.h"
#include "python_syntax/parser.h"
#include "python_syntax/suppression.h"
#include "python_syntax/tokenizer.h"
#include "template_formatter/source_spans.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace template_formatter {
namespace {

using python_syntax::ExpressionMode;
using python_syntax::FormatStep;

// The message of each refusing step, indexed by `FormatStep`; "{}" takes the parser's or the
// layout's text.
constexpr std::array<std::string_view, 7> kFormatStepMessages = {
    "Nelvo accepted a Python expression that the formatter provider rejected: {}",
    "Python expression wrapper failed to parse: {}",
    "Python provider failed: {}",
    "Python expression provider changed its wrapper structure",
    "Python expression provider returned invalid syntax: {}",
    "Python expression provider changed the expression syntax tree",
    "Python expression provider changed Python comments",
};

// The depth refusals are tested first, so that text which is merely too deep is not reported as a
// broken invariant.
FormatError step_error(const python_syntax::FormatFailure& failure) {
  if (failure.for_stack) return python_nesting_error();
  if (failure.nested_too_deeply) return python_depth_limit_error();
  if (failure.detail == python_syntax::kTooManyNestedBrackets) return python_brackets_error();
  const std::string_view message = kFormatStepMessages[static_cast<std::size_t>(failure.step)];
  // A message without a placeholder is used alone, and the detail is dropped.
  if (message.find("{}") == std::string_view::npos) return invariant_error(std::string(message));
  // The message is picked at run time, so it needs `fmt::runtime`. The detail is an argument and
  // not part of the format, so braces in it are printed as they are.
  return invariant_error(fmt::format(fmt::runtime(message), failure.detail));
}

// The refusal of a text too deep to lay out: for the stack left to the formatter, for the depth
// limit of the parser or the layout, or for the brackets Python reads once the text stands in the
// brackets of a wrapper; none for any other failure.
std::optional<FormatError> depth_refusal(const python_syntax::SyntaxError& error) {
  if (error.for_stack) return python_nesting_error();
  if (error.description == python_syntax::kNestedTooDeeply) return python_depth_limit_error();
  if (error.description == python_syntax::kTooManyNestedBrackets) return python_brackets_error();
  return std::nullopt;
}

// Clamps instead of cutting off high bits: 70000 becomes 65535, where a bare cast would give 4464.
std::uint16_t narrow_width(std::uint64_t width) {
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(width, std::numeric_limits<std::uint16_t>::max()));
}

// Returns literals, so the view kept in a cache key does not depend on the caller's string. The
// cases must match `python_line_ending`, or texts laid out with different endings would share an
// entry.
std::string_view static_line_ending(std::string_view line_ending) {
  if (line_ending == "\r\n") return "\r\n";
  return line_ending == "\r" ? "\r" : "\n";
}

}  // namespace

python_syntax::LineEnding python_line_ending(std::string_view line_ending) {
  if (line_ending == "\r\n") return python_syntax::LineEnding::CrLf;
  if (line_ending == "\r") return python_syntax::LineEnding::Cr;
  return python_syntax::LineEnding::Lf;
}

FormatResult<std::string> format_python_expression(std::string_view expression, std::uint64_t width,
                                                   std::string_view line_ending) {
  auto formatted = python_syntax::format_expression(expression, narrow_width(width), python_line_ending(line_ending));
  if (!formatted) return std::unexpected(step_error(formatted.error()));
  return std::move(*formatted);
}

// Text that does not parse gives false and not an error, unless the stack was the reason: then the
// question stays unanswered and the refusal is passed on.
FormatResult<bool> is_python_left_as_written(std::string_view expression) {
  const auto parsed = python_syntax::parse_expression(expression, ExpressionMode::Bracketed);
  if (!parsed) {
    if (parsed.error().for_stack) return std::unexpected(python_nesting_error());
    return false;
  }
  return python_syntax::has_suppression_comment(expression, parsed->tokens) ||
         python_syntax::has_multiline_string(expression, parsed->tokens);
}

// No value means that the text holds something besides comments or can't be tokenized; an empty
// list means that there are no comments. `x # a` is turned away by its first character. The views
// point into `text`, which must outlive them.
std::optional<std::vector<std::string_view>> comments_without_expression(std::string_view text) {
  // Only a text that is blank or opens with a comment can hold nothing else; any other is not
  // tokenized here.
  const std::string_view trimmed = unicode::trim_ascii_whitespace(text);
  if (!trimmed.empty() && !trimmed.starts_with('#')) return std::nullopt;
  const auto tokens = python_syntax::tokenize(text, ExpressionMode::Bracketed);
  if (!tokens) return std::nullopt;
  std::vector<std::string_view> comments;
  for (const python_syntax::Token& token : *tokens) {
    // Comments have to pass this test too before they are collected; the first token that fails it
    // ends the search.
    if (!python_syntax::is_comment_neighbour_skipped(token.kind)) return std::nullopt;
    if (token.kind != python_syntax::TokenKind::Comment) continue;
    comments.push_back(unicode::trim_ascii_whitespace(text.substr(token.range.start, token.range.end - token.range.start)));
  }
  return comments;
}

// Makes a generator expression of the clause: `x in xs` becomes `(None for x in xs`, a line break
// and `)`. The break keeps a comment at the end of the clause from swallowing the bracket.
std::string loop_clause_wrapper(std::string_view clause, std::string_view line_ending) {
  return fmt::format("(None for {}{})", clause, line_ending);
}

FormatResult<std::string> format_loop_clause(std::string_view clause, std::uint64_t width,
                                             std::string_view line_ending) {
  const std::string wrapped = loop_clause_wrapper(clause, line_ending);
  auto before = python_syntax::parse_expression(wrapped, ExpressionMode::Bracketed);
  if (!before) {
    if (auto refusal = depth_refusal(before.error())) return std::unexpected(std::move(*refusal));
    return std::unexpected(invariant_error(fmt::format(
        "Nelvo accepted a n-for clause that the formatter provider rejected: {}", before.error().description)));
  }
  // Taken from the wrapped source before the layout, to be compared with the comments of the
  // result at the end.
  const auto comments_before = python_syntax::collect_expression_comments(wrapped, before->tokens);
  auto formatted = format_python_expression(wrapped, width, line_ending);
  if (!formatted) return std::unexpected(std::move(formatted.error()));
  auto printed = python_syntax::parse_expression(*formatted, ExpressionMode::Bracketed);
  if (!printed) {
    if (auto refusal = depth_refusal(printed.error())) return std::unexpected(std::move(*refusal));
    return std::unexpected(invariant_error(
        fmt::format("Python expression provider returned an invalid n-for wrapper: {}", printed.error().description)));
  }
  const auto& tokens = printed->tokens;
  // The first `for` is the wrapper's own, as only `(None` stands before it; the clause may hold
  // more of them.
  const auto keyword = std::ranges::find(tokens, python_syntax::TokenKind::For, &python_syntax::Token::kind);
  if (keyword == tokens.end()) return std::unexpected(invariant_error("Python provider removed the n-for keyword"));
  // Searched from the back, since the clause may have brackets of its own. In `(None for x in
  // f(y))` the last one is at 19 and the keyword ends at 9, so the cut is ` x in f(y)`, trimmed
  // below.
  const auto close = std::ranges::find(tokens.rbegin(), tokens.rend(), python_syntax::TokenKind::Rpar,
                                       &python_syntax::Token::kind);
  if (close == tokens.rend()) return std::unexpected(invariant_error("Python provider removed the n-for close"));
  // Checked before the cut: a bracket ahead of the keyword would make the length below wrap
  // around, and an offset inside a character would split it.
  if (close->range.start < keyword->range.end || !unicode::is_char_boundary(*formatted, keyword->range.end) ||
      !unicode::is_char_boundary(*formatted, close->range.start)) {
    return std::unexpected(invariant_error("Python provider returned invalid n-for token ranges"));
  }
  const std::string new_clause(unicode::trim_ascii_whitespace(
      std::string_view(*formatted).substr(keyword->range.end, close->range.start - keyword->range.end)));
  // The clause is wrapped afresh so that the checks cover the very text returned. This wrapper is
  // only parsed, so a plain line feed will do.
  const std::string rewrapped = loop_clause_wrapper(new_clause, "\n");
  auto after = python_syntax::parse_expression(rewrapped, ExpressionMode::Bracketed);
  if (!after) {
    if (auto refusal = depth_refusal(after.error())) return std::unexpected(std::move(*refusal));
    return std::unexpected(invariant_error(
        fmt::format("Python expression provider returned an invalid n-for clause: {}", after.error().description)));
  }
  const std::optional<std::string> form = python_syntax::comparable_form(before->tree);
  const std::optional<std::string> form_after = python_syntax::comparable_form(after->tree);
  if (!form || !form_after) return std::unexpected(python_nesting_error());  // too deep to compare on this stack
  if (form != form_after) {
    return std::unexpected(invariant_error("Python expression provider changed the n-for syntax tree"));
  }
  // Comments are compared on their own, from the tokens, besides the comparison of the trees.
  if (python_syntax::collect_expression_comments(rewrapped, after->tokens) != comments_before) {
    return std::unexpected(invariant_error("Python expression provider changed n-for comments"));
  }
  return new_clause;
}

// The small fields take separate bits: the clause flag bit 0, the length of the ending bits 1 and
// 2, the width those from 3 up. Width 80 with a one-byte ending and a loop clause mixes in 640 ^ 2
// ^ 1 = 643. LF and CR hash alike, so key equality must tell them apart.
std::size_t ExpressionLayouts::KeyHash::operator()(const Key& key) const noexcept {
  const std::size_t text = keyed_hash::hash_text(key.text);
  return text ^ (static_cast<std::size_t>(key.width) << 3) ^ (key.line_ending.size() << 1) ^ (key.loop_clause ? 1 : 0);
}

// The key holds the clamped width and the normalized ending, so widths 65535 and 70000 share an
// entry, as they give the same layout.
template <class Layout>
FormatResult<std::string> ExpressionLayouts::remembered(bool loop_clause, std::string_view text, std::uint64_t width,
                                                        std::string_view line_ending, Layout layout) {
  Key key{loop_clause, narrow_width(width), static_line_ending(line_ending), std::string(text)};
  if (const auto found = layouts_.find(key); found != layouts_.end()) return found->second;
  auto formatted = layout(text, width, line_ending);
  // Refusals are stored as well, so a text that failed is not laid out again.
  layouts_.emplace(std::move(key), formatted);
  return formatted;
}

// The flag keeps the two uses of a text apart: `x in xs` is a membership test here and a loop
// clause in `loop_clause`.
FormatResult<std::string> ExpressionLayouts::expression(std::string_view expression, std::uint64_t width,
                                                        std::string_view line_ending) {
  return remembered(false, expression, width, line_ending, format_python_expression);
}

FormatResult<std::string> ExpressionLayouts::loop_clause(std::string_view clause, std::uint64_t width,
                                                         std::string_view line_ending) {
  return remembered(true, clause, width, line_ending, format_loop_clause);
}

FormatResult<bool> ExpressionLayouts::left_as_written(std::string_view text) {
  if (const auto found = left_as_written_.find(text); found != left_as_written_.end()) return found->second;
  const FormatResult<bool> left = is_python_left_as_written(text);
  // Only answers are kept. The one refusal possible here comes from the stack left at this call,
  // so a later call asks again.
  if (left) left_as_written_.emplace(std::string(text), *left);
  return left;
}

}  // namespace template_formatter
