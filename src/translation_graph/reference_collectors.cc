/*
 * Collects the variables, messages and terms a pattern refers to, finds where a variable is used,
 * and hashes the keys that stand for outputs and terms in reference tables.
 */
#include <algorithm>

#include "catalog_source/catalog_source.h"
#include "keyed_hash/keyed_hash.h"
#include "translation_graph/translation_graph.h"

namespace translation_graph {

// Variables come back sorted and without repeats, as callers that walk them along sorted
// declarations need. Messages and terms keep the walk's order and may repeat.
PatternReferences collect_pattern_references(const fluent::Pattern& pattern) {
  PatternReferences found;
  // Views into the pattern's text, so strings are made only for the names left after repeats are
  // dropped.
  std::vector<std::string_view> variables;
  catalog_source::walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    if (const auto* variable = std::get_if<fluent::VariableReference>(&expression)) {
      variables.push_back(variable->id.name.text());
    } else if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
      std::optional<std::string> attribute;
      if (message->attribute) attribute.emplace(message->attribute->name.text());
      found.messages.push_back({std::string(message->id.name.text()), std::move(attribute)});
    } else if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
      found.terms.emplace_back(term->id.name.text());
    }
  });
  catalog_source::sort_source_names(variables);
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  found.variables.assign(variables.begin(), variables.end());
  return found;
}

std::optional<IdentifierSpan> find_variable_span(const fluent::Pattern& pattern, std::string_view name) {
  std::optional<IdentifierSpan> span;
  catalog_source::walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    const auto* variable = std::get_if<fluent::VariableReference>(&expression);
    if (variable == nullptr || variable->id.name.text() != name) return true;
    span = IdentifierSpan{variable->id.name.start(), variable->id.name.end()};
    // False ends the walk at the first match.
    return false;
  });
  return span;
}

std::size_t ReferenceKeyHash::operator()(const OutputKey& key) const {
  const std::size_t id = keyed_hash::hash_text(key.message_id);
  // The + 1 keeps an attribute whose text hashes to 0 apart from the plain value: 0 * 31 + 1 still
  // changes `id`.
  return key.attribute ? id ^ (keyed_hash::hash_text(*key.attribute) * 31 + 1) : id;
}

std::size_t ReferenceKeyHash::operator()(const TermKey& key) const {
  return keyed_hash::hash_text(key.term) ^ (key.catalog * 0x9e3779b97f4a7c15ULL) ^ 2;
}

std::size_t ReferenceKeyHash::operator()(const ReferenceKey& key) const {
  // A ReferenceKey hashes the same as the bare key it holds.
  return std::visit([this](const auto& held) { return (*this)(held); }, key);
}

}  // namespace translation_graph
