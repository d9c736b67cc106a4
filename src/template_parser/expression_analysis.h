#pragma once
// Expressions, loop clauses and fill-binding identifiers analysed through the expression
// backend, with every position brought into the coordinates of the complete source.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_tree::Comment;

struct ExpressionUse {
  std::vector<Token> used_variables;  // the names the expression reads, in the backend's order
  std::vector<Comment> comments;
};

// Analyses the content of `expression` (a token in source coordinates). A failure is placed at
// `error_range` (offsets in the text being converted) when given, else at the token.
ParseResult<ExpressionUse> analyze_attribute_expression(
    const Token& expression, std::optional<std::pair<std::uint64_t, std::uint64_t>> error_range,
    const ParserContext& context);

struct LoopClause {
  std::vector<Token> loop_targets;
  std::vector<Token> used_variables;
};

// Analyses an `n-for` clause and refuses a target name bound twice.
ParseResult<LoopClause> parse_each_clause(const Token& clause, const ParserContext& context);

// Accepts a name of an `<n-fill>` data binding only when it is one plain Python identifier.
ParseResult<void> validate_fill_identifier(const Token& name, std::string_view source);

}  // namespace template_parser
