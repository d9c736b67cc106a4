#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "fluent/syntax_tree.h"

namespace catalog_records {

// Orders (message identifier, attribute name) pairs held as strings or as views.
struct AttributeKeyLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    const std::string_view a_message = a.first;
    const std::string_view b_message = b.first;
    if (a_message != b_message) return a_message < b_message;
    return std::string_view(a.second) < std::string_view(b.second);
  }
};

// The parse result of one catalog: never changed after parsing, shared by the catalog cache and
// the compiles that use it. Its slices share the catalog's source text.
struct ParsedCatalog {
  std::string digest;                               // sha256_hex of the source
  // Transparent order: a lookup by a view into the source builds no string.
  std::map<std::string, fluent::Message, std::less<>> messages;  // by identifier
  std::map<std::string, fluent::Term, std::less<>> terms;        // by identifier, without the "-"
  // (message identifier, attribute name) -> the position of the first attribute of that name in
  // the message's list: a message of thousands of attributes is not scanned for each of them.
  // Made by index_message_attributes once the messages are in place.
  std::map<std::pair<std::string, std::string>, std::size_t, AttributeKeyLess> attribute_positions;
};

// Fills `attribute_positions` from the messages.
void index_message_attributes(ParsedCatalog& catalog);

// The attribute `name` of `message`, one of the catalog's messages; null when it has none.
const fluent::Attribute* find_message_attribute(const ParsedCatalog& catalog, const fluent::Message& message,
                                                std::string_view name);

using SharedParsedCatalog = std::shared_ptr<const ParsedCatalog>;

}  // namespace catalog_records
