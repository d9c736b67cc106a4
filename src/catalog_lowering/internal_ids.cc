/*
 * Names bundle entries by hashing a tagged, NUL-joined text and keeping the leading digits of the
 * digest. The free functions compute a name afresh on each call; InternalIds builds the same text,
 * looks it up and runs SHA-256 only for one it has not met. Both go through the same text builders
 * and hashed_id, so their names agree. A text's end and its identifier share one position, so a
 * new text must add to both.
 */
#include "catalog_lowering/internal_ids.h"

#include <initializer_list>

#include "i18n_common/sha256.h"
#include "keyed_hash/keyed_hash.h"

namespace catalog_lowering {
namespace {

// Each hexadecimal digit carries 4 bits, so 80 bits of the digest remain in a name.
constexpr std::size_t kIdDigits = 20;
constexpr std::string_view kMessagePrefix = "nelvo-";
constexpr std::string_view kTermPrefix = "nelvo-term-";
// Room for some hundreds of identifiers; every identifier is far shorter.
constexpr std::size_t kIdBlockSize = std::size_t{1} << 14;

// The parts joined with NUL: the text whose digest names the entry.
std::string hashed_text(std::initializer_list<std::string_view> parts) {
  std::string text;
  bool first = true;
  for (const std::string_view part : parts) {
    // Without a separator, the parts "ab", "c" and "a", "bc" would join to the same text and so
    // get the same identifier.
    if (!first) text.push_back('\0');
    text.append(part);
    first = false;
  }
  return text;
}

std::string message_text(std::string_view bundle_locale, const catalog_records::OutputKey& key,
                         const catalog_records::CatalogInput& catalog) {
  return hashed_text({"v1", bundle_locale, catalog_records::output_key_text(key), catalog.package,
                      catalog.layer, catalog.path});
}

std::string term_text(std::string_view bundle_locale, std::string_view term,
                      const catalog_records::CatalogInput& catalog) {
  return hashed_text({"v1-term", bundle_locale, term, catalog.package, catalog.layer, catalog.path});
}

std::string hashed_id(std::string_view prefix, std::string_view text) {
  return std::string(prefix) + i18n_common::sha256_hex(text).substr(0, kIdDigits);
}

}  // namespace

std::string message_internal_id(std::string_view bundle_locale, const catalog_records::OutputKey& key,
                                const catalog_records::CatalogInput& catalog) {
  return hashed_id(kMessagePrefix, message_text(bundle_locale, key, catalog));
}

std::string term_internal_id(std::string_view bundle_locale, std::string_view term,
                             const catalog_records::CatalogInput& catalog) {
  return hashed_id(kTermPrefix, term_text(bundle_locale, term, catalog));
}

std::string_view InternalIds::text_at(std::uint32_t position) const {
  // With ends 5 and 9, position 1 starts at 5 and is 4 bytes long.
  const std::size_t start = position == 0 ? 0 : text_ends_[position - 1];
  return std::string_view(texts_).substr(start, text_ends_[position] - start);
}

// The two kinds of text start with different tags, so one table holds both.
std::string_view InternalIds::identifier(std::string_view prefix, std::string_view text) {
  // The position is claimed before the text is stored, so it must equal the index that the appends
  // below fill. Comparing whole texts keeps two texts with equal hashes apart.
  const auto [found, added] =
      positions_.try_insert(keyed_hash::hash_text(text), static_cast<std::uint32_t>(ids_.size()),
                            [&](std::uint32_t position) { return text_at(position) == text; });
  if (!added) return ids_[*found];
  texts_.append(text);
  text_ends_.push_back(texts_.size());
  const std::string id = hashed_id(prefix, text);
  // An identifier never spans blocks; the unused tail of a full block is left. Growing id_blocks_
  // moves only the pointers, so views handed out earlier stay valid.
  if (id_blocks_.empty() || kIdBlockSize - id_block_used_ < id.size()) {
    id_blocks_.push_back(std::make_unique_for_overwrite<char[]>(kIdBlockSize));
    id_block_used_ = 0;
  }
  char* const placed = id_blocks_.back().get() + id_block_used_;
  id.copy(placed, id.size());
  id_block_used_ += id.size();
  return ids_.emplace_back(placed, id.size());
}

std::string_view InternalIds::message(std::string_view bundle_locale, const catalog_records::OutputKey& key,
                                      const catalog_records::CatalogInput& catalog) {
  return identifier(kMessagePrefix, message_text(bundle_locale, key, catalog));
}

std::string_view InternalIds::term(std::string_view bundle_locale, std::string_view term,
                                   const catalog_records::CatalogInput& catalog) {
  return identifier(kTermPrefix, term_text(bundle_locale, term, catalog));
}

}  // namespace catalog_lowering
