// The message and term references of patterns.
#include "catalog_source/catalog_source.h"

#include <variant>
#include <vector>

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

// A part of a pattern still to be searched for message references.
using PendingPart = std::variant<const fluent::Pattern*, const fluent::InlineExpression*>;

void push_expression(const fluent::Expression& expression, std::vector<PendingPart>& pending) {
  if (const auto* select = std::get_if<fluent::SelectExpression>(&expression)) {
    pending.emplace_back(&select->selector);
    for (const fluent::Variant& variant : select->variants) pending.emplace_back(&variant.value);
    return;
  }
  pending.emplace_back(&std::get<fluent::InlineExpression>(expression));
}

void push_arguments(const fluent::CallArguments& arguments, std::vector<PendingPart>& pending) {
  for (const fluent::InlineExpression& argument : arguments.positional) pending.emplace_back(&argument);
  for (const fluent::NamedArgument& argument : arguments.named) pending.emplace_back(&argument.value);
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
  // With a stack of its own: a page's artifact is cut on whatever thread asks for it, and a tree
  // as deep as the parser allows must need no more of that thread's stack than formatting it. The
  // compiler's walks stay recursive (walk_pattern_expressions): a heap stack per walk cost the
  // compile of the bench catalogs 1.3% more instructions.
  std::vector<PendingPart> pending{&pattern};
  while (!pending.empty()) {
    const PendingPart part = pending.back();
    pending.pop_back();
    if (const auto* const* inner = std::get_if<const fluent::Pattern*>(&part)) {
      for (const fluent::PatternElement& element : (*inner)->elements) {
        if (const auto* placeable = std::get_if<fluent::Placeable>(&element)) {
          push_expression(*placeable->expression, pending);
        }
      }
      continue;
    }
    const fluent::InlineExpression& expression = *std::get<const fluent::InlineExpression*>(part);
    if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
      identifiers.emplace(message->id.name.text());
    } else if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
      push_arguments(*function->arguments, pending);
    } else if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
      if (term->arguments) push_arguments(**term->arguments, pending);
    } else if (const auto* placeable = std::get_if<fluent::Placeable>(&expression)) {
      push_expression(*placeable->expression, pending);
    }
  }
}

}  // namespace catalog_source
