#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fluent/syntax_tree.h"
#include "hash_index/hash_index.h"

namespace catalog_records {

// Flat lookup tables over a catalog's messages and their attributes: a compile asks for the
// definitions of its outputs many times over, and a catalog may hold tens of thousands of them.
// They point into the messages of the catalog that made them.
struct CatalogIndex {
  struct AttributePlace {
    std::string_view message;  // identifier
    std::string_view name;
    std::size_t position = 0;  // in the message's attributes
  };
  hash_index::MapIndex<std::map<std::string, fluent::Message, std::less<>>> messages;
  std::vector<AttributePlace> attributes;   // the first attribute of each name in each message
  hash_index::HashIndex attribute_positions;  // by (message identifier, attribute name), into `attributes`
};

// The parse result of one catalog: never changed after parsing, shared by the catalog cache and
// the compiles that use it. Its slices share the catalog's source text.
struct ParsedCatalog {
  ParsedCatalog() = default;
  // A copy holds other messages: its index is made again over them.
  ParsedCatalog(const ParsedCatalog& other);
  ParsedCatalog& operator=(const ParsedCatalog& other);
  ParsedCatalog(ParsedCatalog&&) noexcept = default;  // the messages keep their places
  ParsedCatalog& operator=(ParsedCatalog&&) noexcept = default;

  std::string digest;                               // sha256_hex of the source
  // Transparent order: a lookup by a view into the source builds no string.
  std::map<std::string, fluent::Message, std::less<>> messages;  // by identifier
  std::map<std::string, fluent::Term, std::less<>> terms;        // by identifier, without the "-"
  // Made by index_message_attributes once the messages are in place; empty until then.
  CatalogIndex index;
};

// Fills `index` from the messages.
void index_message_attributes(ParsedCatalog& catalog);

// The message `id` of the catalog; null when it has none.
const fluent::Message* find_catalog_message(const ParsedCatalog& catalog, std::string_view id);

// The attribute `name` of `message`, one of the catalog's messages; null when it has none.
const fluent::Attribute* find_message_attribute(const ParsedCatalog& catalog, const fluent::Message& message,
                                                std::string_view name);

using SharedParsedCatalog = std::shared_ptr<const ParsedCatalog>;

}  // namespace catalog_records
