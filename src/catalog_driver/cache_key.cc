/*
 * Builds the string that identifies a catalog in the cache and sorts catalogs by it. The source
 * text is no part of the key, so an edited catalog keeps its key.
 */
#include <algorithm>
#include <charconv>

#include "catalog_driver/catalog_driver.h"

namespace catalog_driver {

std::string catalog_cache_key(const CatalogSpec& catalog) {
  char precedence[16];
  const auto written = std::to_chars(precedence, precedence + sizeof precedence, catalog.precedence);
  std::string key = "v1";
  for (std::string_view part : {std::string_view(catalog.package), std::string_view(catalog.layer),
                                std::string_view(precedence, written.ptr), std::string_view(catalog.locale),
                                std::string_view(catalog.path)}) {
    // The NUL keeps neighbouring parts apart: "ab" with "c" and "a" with "bc" give different keys.
    key.push_back('\0');
    key.append(part);
  }
  return key;
}

void sort_by_cache_key(std::vector<CatalogSpec>& catalogs) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(catalogs.size());
  for (std::size_t index = 0; index < catalogs.size(); ++index) {
    keys.emplace_back(catalog_cache_key(catalogs[index]), index);
  }
  // Precedence is compared as text here, so within one package and layer 10 sorts before 9.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CatalogSpec> sorted;
  sorted.reserve(catalogs.size());
  // Each index occurs once, so no catalog is moved from twice.
  for (const auto& entry : keys) sorted.push_back(std::move(catalogs[entry.second]));
  catalogs = std::move(sorted);
}

}  // namespace catalog_driver
