/*
 * Computes a 64-bit filter for a shared list of reads, with one hashed bit per normalized name,
 * and remembers it by list identity. A list's filter joins the bits of its own items with the
 * stored filters of its parts, so a part shared by several lists is hashed once.
 */
#include "template_parser/read_masks.h"

#include <algorithm>

#include "keyed_hash/keyed_hash.h"
#include "unicode/properties.h"

namespace template_parser {

// The result views either `name` or `storage`: reusing `storage` for another non-ASCII name
// invalidates an earlier result that points into it.
std::string_view normalized_name(std::string_view name, std::string& storage) {
  if (std::ranges::all_of(name, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) return name;
  storage = unicode::nfkc(name);
  return storage;
}

std::uint64_t ReadMasks::bit(std::string_view normalized) {
  // The remainder keeps the shift below the width of the type. Two names may land on one bit, so a
  // shared bit proves nothing; only a missing one does.
  return std::uint64_t{1} << (keyed_hash::hash_text(normalized) % 64);
}

std::uint64_t ReadMasks::of(const SharedList<Token>& reads) {
  if (reads.empty()) return 0;
  if (auto found = masks_.find(reads.identity()); found != masks_.end()) return found->second.mask;
  reads.visit_parts_first([&](const SharedList<Token>& list) { return masks_.contains(list.identity()); },
                          [&](const SharedList<Token>& list) {
                            std::uint64_t mask = own_mask(list);
                            // `at` throws for an unknown part, so this relies on parts being
                            // stored before the list that holds them.
                            for (const SharedList<Token>& part : list.parts()) mask |= masks_.at(part.identity()).mask;
                            masks_.emplace(list.identity(), Entry{list, mask});
                          });
  return masks_.at(reads.identity()).mask;
}

std::uint64_t ReadMasks::own_mask(const SharedList<Token>& list) const {
  std::uint64_t mask = 0;
  std::string storage;
  for (const Token& token : list.own_items()) mask |= bit(normalized_name(token.content, storage));
  return mask;
}

}  // namespace template_parser
