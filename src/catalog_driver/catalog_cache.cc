/*
 * Keeps parsed catalogs between runs and builds the inputs of the current one. Entries whose key
 * is no longer requested are dropped first; then each catalog, in a fixed order, either reuses the
 * cached parse with the same source digest or is parsed and stored. The inputs share ownership of
 * the parses with the cache.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include "catalog_driver/driver_phases.h"
#include "catalog_source/catalog_source.h"
#include "i18n_common/sha256.h"

namespace catalog_driver {
namespace {

// Compares precedence by value, so 9 comes before 10, unlike the textual order of
// sort_by_cache_key. This order decides the order of the inputs and which parse error is reported
// first.
void sort_in_cache_order(std::vector<CatalogSpec>& catalogs) {
  std::stable_sort(catalogs.begin(), catalogs.end(), [](const CatalogSpec& a, const CatalogSpec& b) {
    return std::tie(a.package, a.locale, a.precedence, a.layer, a.path) <
           std::tie(b.package, b.locale, b.precedence, b.layer, b.path);
  });
}

std::uint64_t evict_unrequested(CatalogCache& cache, const std::vector<CatalogSpec>& catalogs) {
  std::set<std::string, std::less<>> requested;
  for (const CatalogSpec& catalog : catalogs) requested.insert(catalog_cache_key(catalog));
  return std::erase_if(cache, [&](const auto& entry) { return !requested.contains(entry.first); });
}

// Empties the catalog's strings, so the caller must be done with them. Path, precedence and the
// other fields come from the request even when the parse is a reused one.
CatalogInput request_input(CatalogSpec&& catalog, catalog_records::SharedParsedCatalog parsed) {
  CatalogInput input;
  input.path = std::move(catalog.path);
  input.package = std::move(catalog.package);
  input.layer = std::move(catalog.layer);
  input.locale = std::move(catalog.locale);
  input.source = std::make_shared<const std::string>(std::move(catalog.source));
  input.precedence = catalog.precedence;
  input.missing_param_type = catalog.missing_param_type;
  input.parsed = std::move(parsed);
  return input;
}

}  // namespace

// On a parse error the call stops, but evictions, entries already stored and inputs already
// appended remain.
Result<CacheCounts> update_catalog_cache(CatalogCache& cache, std::vector<CatalogSpec> catalogs,
                                         std::vector<CatalogInput>& inputs) {
  CacheCounts counts;
  counts.evicted = evict_unrequested(cache, catalogs);
  sort_in_cache_order(catalogs);
  inputs.reserve(inputs.size() + catalogs.size());
  for (CatalogSpec& catalog : catalogs) {
    const std::string digest = i18n_common::sha256_hex(catalog.source);
    std::string key = catalog_cache_key(catalog);
    auto cached = cache.find(key);
    catalog_records::SharedParsedCatalog parsed;
    // The key says which catalog it is, the digest whether its text is unchanged; both must match
    // for reuse.
    if (cached != cache.end() && cached->second->digest == digest) {
      parsed = cached->second;
      ++counts.reused;
    } else {
      // A changed catalog counts as invalidated and, once parsed, also as parsed; a new one counts
      // only as parsed.
      if (cached != cache.end()) ++counts.invalidated;
      auto fresh = catalog_source::parse_authored_catalog(catalog);
      if (!fresh) return std::unexpected(std::move(fresh.error()));
      parsed = std::make_shared<const catalog_records::ParsedCatalog>(std::move(*fresh));
      ++counts.parsed;
      if (cached != cache.end()) {
        // Replaces only the cache's pointer, so an input that still holds the old parse keeps it
        // alive.
        cached->second = parsed;
      } else {
        cache.emplace(std::move(key), parsed);
      }
    }
    // Comes last because it moves the source and the key's parts out of the catalog.
    inputs.push_back(request_input(std::move(catalog), std::move(parsed)));
  }
  return counts;
}

}  // namespace catalog_driver
