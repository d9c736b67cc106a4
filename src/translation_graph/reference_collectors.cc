#include "catalog_source/catalog_source.h"
#include "translation_graph/catalog_lookup.h"
#include "translation_graph/translation_graph.h"

namespace translation_graph {

std::vector<OutputKey> collect_message_references(const fluent::Pattern& pattern) {
  std::vector<OutputKey> references;
  catalog_source::walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
      std::optional<std::string> attribute;
      if (message->attribute) attribute.emplace(message->attribute->name.text());
      references.push_back({std::string(message->id.name.text()), std::move(attribute)});
    }
  });
  return references;
}

std::vector<std::string> collect_term_references(const fluent::Pattern& pattern) {
  std::vector<std::string> references;
  catalog_source::walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    if (const auto* term = std::get_if<fluent::TermReference>(&expression)) references.emplace_back(term->id.name.text());
  });
  return references;
}

std::optional<IdentifierSpan> find_variable_span(const fluent::Pattern& pattern, std::string_view name) {
  std::optional<IdentifierSpan> span;
  catalog_source::walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    const auto* variable = std::get_if<fluent::VariableReference>(&expression);
    if (variable == nullptr || variable->id.name.text() != name) return true;
    span = IdentifierSpan{variable->id.name.start(), variable->id.name.end()};
    return false;
  });
  return span;
}

std::vector<ReferenceKey> selected_references(const TranslationGraph& graph, const LocaleGraph& translation,
                                              const ReferenceKey& key) {
  const fluent::Pattern* pattern = nullptr;
  std::size_t catalog = 0;
  if (const auto* output = std::get_if<OutputKey>(&key)) {
    const auto selected = translation.outputs.find(*output);
    if (selected == translation.outputs.end() || selected->second >= graph.catalogs.size()) return {};
    catalog = selected->second;
    pattern = output_pattern(*graph.catalogs[catalog].parsed, *output);
  } else {
    const TermKey& term = std::get<TermKey>(key);
    if (term.catalog >= graph.catalogs.size()) return {};
    catalog = term.catalog;
    const fluent::Term* found = find_term(*graph.catalogs[catalog].parsed, term.term);
    if (found != nullptr) pattern = &found->value;
  }
  if (pattern == nullptr) return {};
  std::vector<ReferenceKey> references;
  for (OutputKey& message : collect_message_references(*pattern)) references.emplace_back(std::move(message));
  for (std::string& term : collect_term_references(*pattern)) references.emplace_back(TermKey{catalog, std::move(term)});
  return references;
}

}  // namespace translation_graph
