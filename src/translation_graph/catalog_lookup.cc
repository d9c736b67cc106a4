#include "translation_graph/catalog_lookup.h"

#include <string>

namespace translation_graph {

const fluent::Message* find_message(const ParsedCatalog& catalog, std::string_view message_id) {
  auto found = catalog.messages.find(std::string(message_id));
  return found == catalog.messages.end() ? nullptr : &found->second;
}

const fluent::Term* find_term(const ParsedCatalog& catalog, std::string_view term_id) {
  auto found = catalog.terms.find(std::string(term_id));
  return found == catalog.terms.end() ? nullptr : &found->second;
}

const fluent::Pattern* output_pattern(const ParsedCatalog& catalog, const OutputKey& key) {
  const fluent::Message* message = find_message(catalog, key.message_id);
  if (message == nullptr) return nullptr;
  if (!key.attribute) return message->value ? &*message->value : nullptr;
  for (const fluent::Attribute& attribute : message->attributes) {
    if (attribute.id.name.text() == *key.attribute) return &attribute.value;
  }
  return nullptr;
}

}  // namespace translation_graph
