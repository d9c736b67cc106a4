/*
 * Copies parsed catalogs, builds their lookup index and finds messages and attributes through it.
 * The index points into the catalog's own messages, so it must be built again whenever they
 * change. Both lookups use it only when it holds as many messages as the map, and otherwise search
 * the messages directly.
 */
#include "catalog_records/parsed_catalog.h"
#include "keyed_hash/keyed_hash.h"

#include <algorithm>

namespace catalog_records {
namespace {

std::uint64_t attribute_hash(std::string_view message, std::string_view attribute) {
  // The multiplication comes first and makes the order of the pair count, so swapped names hash
  // differently in general. Equal hashes are still possible, and callers compare the names too.
  return keyed_hash::hash_text(message) * 0x9e3779b97f4a7c15ULL ^ keyed_hash::hash_text(attribute);
}

}  // namespace

ParsedCatalog::ParsedCatalog(const ParsedCatalog& other)
    : digest(other.digest), messages(other.messages), terms(other.terms) {
  if (!other.index.messages.empty()) index_message_attributes(*this);
}

ParsedCatalog& ParsedCatalog::operator=(const ParsedCatalog& other) {
  // The copy is finished before the target is touched, and the move keeps the map's nodes in
  // place, so the copy's fresh index stays valid.
  if (this != &other) *this = ParsedCatalog(other);
  return *this;
}

void index_message_attributes(ParsedCatalog& catalog) {
  CatalogIndex& index = catalog.index;
  index = CatalogIndex{};
  index.messages.reserve(catalog.messages.size());
  for (const auto& entry : catalog.messages) {
    const auto& [id, message] = entry;
    index.messages.append(entry);  // the map holds each identifier once
    for (std::size_t position = 0; position < message.attributes.size(); ++position) {
      const std::string_view name = message.attributes[position].id.name.text();
      const auto same = [&](std::uint32_t at) {
        return index.attributes[at].message == id && index.attributes[at].name == name;
      };
      // The value offered is the place the new entry will take, so the push must follow at once
      // and only when it was added. For a first message with attributes title, label, title, the
      // entries are 0 and 1, and the second title finds entry 0 and is dropped.
      const auto added = index.attribute_positions.try_insert(
          attribute_hash(id, name), static_cast<std::uint32_t>(index.attributes.size()), same);
      if (added.second) index.attributes.push_back({id, name, position});
    }
  }
}

const fluent::Message* find_catalog_message(const ParsedCatalog& catalog, std::string_view id) {
  // A catalog put together without its index (a test's) is looked up in its map.
  if (catalog.index.messages.size() != catalog.messages.size()) {
    const auto found = catalog.messages.find(id);
    return found == catalog.messages.end() ? nullptr : &found->second;
  }
  const auto* entry = catalog.index.messages.find(id);
  return entry == nullptr ? nullptr : &entry->second;
}

const fluent::Attribute* find_message_attribute(const ParsedCatalog& catalog, const fluent::Message& message,
                                                std::string_view name) {
  const auto named = [&](const fluent::Attribute& attribute) { return attribute.id.name.text() == name; };
  // A catalog put together without its index (a test's) is scanned.
  if (catalog.index.messages.size() != catalog.messages.size()) {
    const auto found = std::find_if(message.attributes.begin(), message.attributes.end(), named);
    return found == message.attributes.end() ? nullptr : &*found;
  }
  const CatalogIndex& index = catalog.index;
  // The index was keyed by the map's key, so that key must equal the message's own identifier
  // text.
  const std::string_view id = message.id.name.text();
  const std::uint32_t found = index.attribute_positions.find(attribute_hash(id, name), [&](std::uint32_t at) {
    return index.attributes[at].message == id && index.attributes[at].name == name;
  });
  if (found == hash_index::HashIndex::kAbsent) return nullptr;
  const std::size_t position = index.attributes[found].position;
  // The place was recorded for the catalog's message of this identifier. Another message passed
  // under the same identifier may be shorter or have a different name there, and then gets null.
  if (position >= message.attributes.size()) return nullptr;
  const fluent::Attribute& attribute = message.attributes[position];
  return named(attribute) ? &attribute : nullptr;
}

}  // namespace catalog_records
