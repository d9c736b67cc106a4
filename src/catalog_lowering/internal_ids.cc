#include "catalog_lowering/internal_ids.h"

#include <initializer_list>

#include "nelvo_i18n/sha256.h"

namespace catalog_lowering {
namespace {

constexpr std::size_t kIdDigits = 20;

std::string hashed_id(std::string_view prefix, std::initializer_list<std::string_view> parts) {
  std::string text;
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first) text.push_back('\0');
    text.append(part);
    first = false;
  }
  return std::string(prefix) + nelvo_i18n::sha256_hex(text).substr(0, kIdDigits);
}

}  // namespace

std::string message_internal_id(std::string_view bundle_locale, const nelvo_catalog_compiler::OutputKey& key,
                                const nelvo_catalog_compiler::CatalogInput& catalog) {
  return hashed_id("nelvo-", {"v1", bundle_locale, nelvo_catalog_compiler::output_key_text(key), catalog.package,
                              catalog.layer, catalog.path});
}

std::string term_internal_id(std::string_view bundle_locale, std::string_view term,
                             const nelvo_catalog_compiler::CatalogInput& catalog) {
  return hashed_id("nelvo-term-", {"v1-term", bundle_locale, term, catalog.package, catalog.layer, catalog.path});
}

}  // namespace catalog_lowering
