/*
 * Pairs each catalog's own metadata with its parse from the cache, failing as a whole at the first
 * catalog without a matching parse.
 */
#include <fmt/format.h>

#include "catalog_driver/catalog_driver.h"
#include "i18n_common/sha256.h"
#include "unicode/debug_escape.h"

namespace catalog_driver {

Result<std::vector<LinkCatalog>> collect_link_catalogs(const CatalogCache& cache,
                                                       std::span<const CatalogSpec> catalogs) {
  std::vector<LinkCatalog> linked;
  linked.reserve(catalogs.size());
  for (const CatalogSpec& catalog : catalogs) {
    const auto entry = cache.find(catalog_cache_key(catalog));
    // Two catalogs with one key but different sources share one entry, whose digest fits the later
    // source. The earlier one fails here instead of getting its path and layout joined to the
    // other's parse.
    if (entry == cache.end() || entry->second->digest != i18n_common::sha256_hex(catalog.source)) {
      return std::unexpected(i18n_common::make_diagnostic(
          "I18N_LINK_UNIT_CACHE",
          fmt::format("checked catalog {} was not retained", unicode::debug_quoted(catalog.path))));
    }
    LinkCatalog& link = linked.emplace_back();
    link.path = catalog.path;
    link.package = catalog.package;
    link.locale = catalog.locale;
    link.source_digest = entry->second->digest;
    link.diagnostic_layout = catalog_records::diagnostic_layout(catalog.source);
    link.missing_param_type = catalog.missing_param_type;
    link.parsed = entry->second;
  }
  return linked;
}

}  // namespace catalog_driver
