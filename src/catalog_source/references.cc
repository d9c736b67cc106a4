// The message and term references of patterns.
#include "catalog_source/catalog_source.h"

namespace catalog_source {
namespace {

// The token of one reference, if the expression is one.
std::optional<AnalysisToken> reference_token(const fluent::InlineExpression& expression) {
  if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
    std::string token(message->id.name.text());
    if (message->attribute) {
      token += '.';
      token += message->attribute->name.text();
    }
    return AnalysisToken{"message", std::move(token), message->id.name.start(), message->id.name.end()};
  }
  if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
    return AnalysisToken{"term", "-" + std::string(term->id.name.text()), term->id.name.start(),
                         term->id.name.end()};
  }
  return std::nullopt;
}

}  // namespace

void collect_expression_references(const fluent::InlineExpression& expression,
                                   std::vector<AnalysisToken>& references) {
  walk_inline_expressions(expression, [&](const fluent::InlineExpression& inner) {
    if (std::optional<AnalysisToken> token = reference_token(inner)) references.push_back(std::move(*token));
  });
}

void walk_pattern_references(const fluent::Pattern& pattern, std::vector<AnalysisToken>& references) {
  walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    if (std::optional<AnalysisToken> token = reference_token(expression)) references.push_back(std::move(*token));
  });
}

void collect_referenced_messages(const fluent::Pattern& pattern, std::set<std::string>& identifiers) {
  walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
      identifiers.emplace(message->id.name.text());
    }
  });
}

}  // namespace catalog_source
