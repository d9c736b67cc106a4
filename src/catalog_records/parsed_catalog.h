#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fluent/syntax_tree.h"

namespace catalog_records {

// The parse result of one catalog: never changed after parsing, shared by the catalog cache and
// the compiles that use it. Its slices share the catalog's source text.
struct ParsedCatalog {
  std::string digest;                               // sha256_hex of the source
  // Transparent order: a lookup by a view into the source builds no string.
  std::map<std::string, fluent::Message, std::less<>> messages;  // by identifier
  std::map<std::string, fluent::Term, std::less<>> terms;        // by identifier, without the "-"
};

using SharedParsedCatalog = std::shared_ptr<const ParsedCatalog>;

}  // namespace catalog_records
