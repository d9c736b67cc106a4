#include "translation_graph/catalog_lookup.h"

#include <fmt/format.h>

#include <string>

#include "catalog_source/catalog_source.h"

namespace translation_graph {

const fluent::Message* find_message(const ParsedCatalog& catalog, std::string_view message_id) {
  return catalog_records::find_catalog_message(catalog, message_id);
}

const fluent::Term* find_term(const ParsedCatalog& catalog, std::string_view term_id) {
  auto found = catalog.terms.find(term_id);
  return found == catalog.terms.end() ? nullptr : &found->second;
}

std::span<const std::size_t> catalogs_defining(const TranslationGraph& graph, std::string_view message_id,
                                               InterfaceMemo& memo) {
  if (!memo.defining) {
    DefiningCatalogs& index = memo.defining.emplace();
    for (std::size_t catalog = 0; catalog < graph.catalogs.size(); ++catalog) {
      for (const auto& [id, message] : graph.catalogs[catalog].parsed->messages) index[id].push_back(catalog);
    }
  }
  const auto found = memo.defining->find(message_id);
  if (found == memo.defining->end()) return {};
  return found->second;
}

const fluent::Pattern* output_pattern(const ParsedCatalog& catalog, const OutputKey& key) {
  const fluent::Message* message = find_message(catalog, key.message_id);
  if (message == nullptr) return nullptr;
  if (!key.attribute) return message->value ? &*message->value : nullptr;
  const fluent::Attribute* attribute = catalog_records::find_message_attribute(catalog, *message, *key.attribute);
  return attribute ? &attribute->value : nullptr;
}

IdentifierSpan first_variable_reference(const fluent::Message& message, std::string_view name) {
  std::optional<IdentifierSpan> span;
  if (message.value) span = find_variable_span(*message.value, name);
  for (auto attribute = message.attributes.begin(); !span && attribute != message.attributes.end(); ++attribute) {
    span = find_variable_span(attribute->value, name);
  }
  return span.value_or(IdentifierSpan{message.id.name.start(), message.id.name.end()});
}

I18nDiagnostic diagnostic_at_message(std::string_view code, std::string message, const CatalogInput& catalog,
                                     std::string_view identifier) {
  return catalog_source::diagnostic_at_message(code, std::move(message), catalog_source::CatalogText::of(catalog),
                                               identifier);
}

I18nDiagnostic unsupported_term_variable(const CatalogInput& catalog, std::string_view term,
                                         std::string_view message) {
  return diagnostic_at_message(
      "I18N_UNSUPPORTED_TERM_VARIABLE",
      fmt::format("private term -{} uses variables; parameterized private terms are not supported yet", term), catalog,
      message);
}

}  // namespace translation_graph
