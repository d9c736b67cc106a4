#include "catalog_records/parsed_catalog.h"

#include <algorithm>

namespace catalog_records {

void index_message_attributes(ParsedCatalog& catalog) {
  catalog.attribute_positions.clear();
  for (const auto& [id, message] : catalog.messages) {
    for (std::size_t position = 0; position < message.attributes.size(); ++position) {
      catalog.attribute_positions.try_emplace({id, std::string(message.attributes[position].id.name.text())}, position);
    }
  }
}

const fluent::Attribute* find_message_attribute(const ParsedCatalog& catalog, const fluent::Message& message,
                                                std::string_view name) {
  const auto named = [&](const fluent::Attribute& attribute) { return attribute.id.name.text() == name; };
  // A catalog put together without its index (a test's) is scanned.
  if (catalog.attribute_positions.empty()) {
    const auto found = std::find_if(message.attributes.begin(), message.attributes.end(), named);
    return found == message.attributes.end() ? nullptr : &*found;
  }
  const auto found =
      catalog.attribute_positions.find(std::pair<std::string_view, std::string_view>(message.id.name.text(), name));
  if (found == catalog.attribute_positions.end() || found->second >= message.attributes.size()) return nullptr;
  const fluent::Attribute& attribute = message.attributes[found->second];
  return named(attribute) ? &attribute : nullptr;
}

}  // namespace catalog_records
