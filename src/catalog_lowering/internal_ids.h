#pragma once
// The identifiers under which a compiled bundle holds its entries. Authored identifiers never
// reach a bundle: each selected output and each private term gets a name derived from the
// bundle locale and the catalog it was selected from, so outputs of different packages, layers
// or locales cannot meet under one name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_records/catalog_input.h"
#include "catalog_records/output_key.h"
#include "hash_index/hash_index.h"

namespace catalog_lowering {

// "nelvo-" and the first 20 hexadecimal digits of the SHA-256 of "v1", the bundle locale, the
// output key text and the catalog's package, layer and path, each after a NUL.
std::string message_internal_id(std::string_view bundle_locale, const catalog_records::OutputKey& key,
                                const catalog_records::CatalogInput& catalog);

// "nelvo-term-" and 20 digits of the same over "v1-term" and the term name (without "-").
std::string term_internal_id(std::string_view bundle_locale, std::string_view term,
                             const catalog_records::CatalogInput& catalog);

// The same identifiers, each hashed once per compile: an output's is asked for when its closure is
// linked, by every lowered reference to it and by its manifest entry, and a term's by every
// reference to it.
class InternalIds {
 public:
  // The views stay valid as long as this table.
  std::string_view message(std::string_view bundle_locale, const catalog_records::OutputKey& key,
                           const catalog_records::CatalogInput& catalog);
  std::string_view term(std::string_view bundle_locale, std::string_view term, const catalog_records::CatalogInput& catalog);

 private:
  std::string_view identifier(std::string_view prefix, std::string_view text);
  std::string_view text_at(std::uint32_t position) const;

  // Flat, as a compile may name a hundred thousand entries: the hashed texts end to end, where
  // each ends, and the identifiers end to end in blocks that never move (a string apiece was an
  // allocation to make and, all over the heap, to free).
  std::string texts_;
  std::vector<std::size_t> text_ends_;
  std::vector<std::unique_ptr<char[]>> id_blocks_;
  std::size_t id_block_used_ = 0;
  std::vector<std::string_view> ids_;
  hash_index::HashIndex positions_;  // hashed text -> its position in text_ends_ and ids_
};

}  // namespace catalog_lowering
