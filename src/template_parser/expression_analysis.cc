/*
 * Puts into the source what the Python backend reports about attribute expressions, loop clauses
 * and fill bindings. The backend gives offsets relative to the text it was handed, and each name
 * or comment becomes a token shifted by the position of that text. Analyses of attribute
 * expressions are kept in the context by their text and reused, while the other two are analysed
 * on each call. A failure for lack of stack is passed on as its own kind of refusal without a
 * span; other failures point at a place in the source.
 */
#include "template_parser/expression_analysis.h"

#include <fmt/format.h>

#include <string>
#include <unordered_set>

#include "keyed_hash/keyed_hash.h"
#include "template_language/python_backend.h"
#include "template_parser/conversion.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace template_parser {

using template_language::ExpressionComment;
using template_language::NameOccurrence;
using template_language::python_parse_expression;
using template_grammar::StackRefusal;

namespace {

// A name of `expression` placed in the source. Its text is a slice of the expression's when it
// reads as written there; a name the backend normalized keeps a text of its own.
Token token_of(const NameOccurrence& name, const Token& expression, const SourceOffsets& at) {
  const TokenText& text = expression.content;
  // The bounds are tested before substr, which throws when the start lies past the end of the
  // text. A ligature that the backend reports as the two letters fi fails the comparison and so
  // gets its own text.
  const bool as_written = name.start <= name.end && name.end <= text.size() &&
                          text.substr(name.start, name.end - name.start) == name.name;
  TokenText content = as_written ? text.slice(name.start, name.end - name.start) : TokenText(name.name);
  // A name at 4 to 8 in an expression that starts at source offset 20 ends up at 24 to 28.
  return shift_token(Token{std::move(content), name.start, name.end, {name.line, name.column}}, at);
}

Comment comment_of(const ExpressionComment& comment, const Token& expression, const SourceOffsets& at) {
  return Comment{token_of(comment.whole, expression, at), token_of(comment.content, expression, at)};
}

}  // namespace

ParseResult<ExpressionUse> analyze_attribute_expression(
    const Token& expression, std::optional<std::pair<std::uint64_t, std::uint64_t>> error_range,
    const ParserContext& context) {
  // Looked up by text alone, so the same expression written twice is parsed once.
  const ExpressionAnalysis* analysis = context.expression_analyses.find(expression.content);
  if (analysis == nullptr) {
    auto analysed = context.backend.parse_expression(expression.content, context.host);
    if (!analysed) {
      std::string message = "Failed to parse expression: " + analysed.error().message;
      if (analysed.error().for_stack) return std::unexpected(StackRefusal{std::move(message)});
      // A given range is relative to the text being converted and needs the context's byte offset;
      // the token used otherwise is already in source coordinates.
      if (error_range) {
        return std::unexpected(error_at_range(context.source, context.byte_offset, error_range->first,
                                              error_range->second, std::move(message)));
      }
      return std::unexpected(error_at_token(context.source, expression, std::move(message)));
    }
    analysis = &context.expression_analyses.add(expression.content, std::move(*analysed));
  }
  // Taken from this token and not from the stored analysis, so a reused analysis still yields
  // tokens at the place of the present expression.
  const SourceOffsets at = SourceOffsets::of(expression);
  ExpressionUse use;
  use.used_variables.reserve(analysis->referenced.size());
  for (const NameOccurrence& name : analysis->referenced) use.used_variables.push_back(token_of(name, expression, at));
  use.comments.reserve(analysis->comments.size());
  for (const ExpressionComment& comment : analysis->comments) use.comments.push_back(comment_of(comment, expression, at));
  return use;
}

ParseResult<LoopClause> parse_each_clause(const Token& clause, const ParserContext& context) {
  auto analysis = context.backend.extract_loop_variables(clause.content, context.host);
  if (!analysis) {
    std::string message = "Failed to parse 'each' attribute: " + analysis.error().message;
    if (analysis.error().for_stack) return std::unexpected(StackRefusal{std::move(message)});
    return std::unexpected(error_at_token(context.source, clause, std::move(message)));
  }
  const SourceOffsets at = SourceOffsets::of(clause);
  LoopClause result;
  // Holds normalized names, while the tokens keep the spelling of the source.
  std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> seen;
  for (NameOccurrence& target : analysis->loop_variables) {
    // Named as written, though the backend may report the identifier in its normal form.
    const std::string_view text = clause.content;
    // The written spelling replaces the backend's only when the range is not empty, lies within
    // the clause and cuts no character in half; otherwise the reported name stays. After the
    // replacement token_of finds a match and slices the clause.
    if (target.start < target.end && target.end <= text.size() && unicode::is_char_boundary(text, target.start) &&
        unicode::is_char_boundary(text, target.end)) {
      target.name = std::string(text.substr(target.start, target.end - target.start));
    }
    Token token = token_of(target, clause, at);
    // Python treats identifiers with the same NFKC form as one variable, so two spellings of it
    // clash here as well. In a clause with targets x, y, x the error points at the second x.
    if (!seen.insert(unicode::nfkc(token.content)).second) {
      std::string message = fmt::format(
          "Cannot define variable '{}' more than once in a '<n-for>' clause. Use a distinct name for each loop "
          "target.",
          token.content);
      return std::unexpected(error_at_token(context.source, token, std::move(message)));
    }
    result.loop_targets.push_back(std::move(token));
  }
  result.used_variables.reserve(analysis->used_names.size());
  for (const NameOccurrence& name : analysis->used_names) result.used_variables.push_back(token_of(name, clause, at));
  return result;
}

ParseResult<void> validate_fill_identifier(const Token& name, std::string_view source) {
  auto analysis = python_parse_expression(name.content);
  // Lack of stack says nothing about the name, so it must not be reported as an invalid
  // identifier.
  if (!analysis && analysis.error().for_stack) {
    return std::unexpected(StackRefusal{"Failed to parse expression: " + analysis.error().message});
  }
  // The whole text has to be one referenced name. For a.b the reference a ends at 1 while the text
  // has 3 bytes, so it is refused; surrounding spaces, comments, assignments and names that change
  // under normalization fail too.
  const bool plain = analysis && analysis->assigned.empty() && analysis->comments.empty() &&
                     analysis->referenced.size() == 1 && analysis->referenced.front().name == name.content &&
                     analysis->referenced.front().start == 0 &&
                     analysis->referenced.front().end == name.content.size();
  if (plain) return {};
  return std::unexpected(error_at_token(
      source, name,
      fmt::format("<n-fill> data bindings require valid Python identifiers, got {}.",
                  unicode::debug_quoted(name.content))));
}

}  // namespace template_parser
