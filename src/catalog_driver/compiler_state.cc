/*
 * Puts the compiler behind JSON text: each compile entry point parses its request before taking
 * the lock, then does the work inside with_cache. A diagnostic returned from that work leaves the
 * state usable, whereas an exception poisons it for good.
 */
#include "catalog_driver/catalog_driver.h"
#include "i18n_common/diagnostic_json.h"

namespace catalog_driver {
namespace {

using catalog_records::LinkUnit;
using i18n_common::make_diagnostic;

Result<CompileRequest> read_request(std::string_view request_json) {
  auto request = catalog_records::read_compile_request(request_json);
  if (!request) {
    return std::unexpected(i18n_common::json_read_diagnostic("I18N_REQUEST_JSON", "compile request", request.error()));
  }
  return std::move(*request);
}

// The request compile_link_unit compiles: everything but the link units, which it has none of.
CompileRequest copy_without_link_units(const CompileRequest& request) {
  // check_catalogs_compile consumes its request, while compile_link_unit still needs the packages
  // and the catalog sources afterwards, hence a full copy.
  CompileRequest copy;
  copy.schema_version = request.schema_version;
  copy.active_locales = request.active_locales;
  copy.fallbacks = request.fallbacks;
  copy.packages = request.packages;
  copy.catalogs = request.catalogs;
  copy.formats = request.formats;
  return copy;
}

}  // namespace

I18nDiagnostic CompilerState::poisoned_diagnostic() {
  return make_diagnostic("I18N_COMPILER_POISONED", "i18n compiler state mutex is poisoned");
}

Result<SealedArtifact> CompilerState::compile_sealed_artifact(std::string_view request_json) {
  auto request = read_request(request_json);
  if (!request) return std::unexpected(std::move(request.error()));
  // The request is moved from inside the callback, which with_cache runs at most once.
  return with_cache([&](CatalogCache& cache) { return catalog_driver::compile_sealed_artifact(cache, std::move(*request)); });
}

Result<std::string> CompilerState::compile_artifact(std::string_view request_json) {
  auto sealed = compile_sealed_artifact(request_json);
  if (!sealed) return std::unexpected(std::move(sealed.error()));
  return std::move(sealed->text);
}

Result<std::string> CompilerState::compile_link_unit(std::string_view request_json) {
  auto request = read_request(request_json);
  if (!request) return std::unexpected(std::move(request.error()));
  if (!request->link_units.empty()) {
    return std::unexpected(make_diagnostic("I18N_LINK_UNIT_NESTED",
                                           "a package link unit must be compiled directly from authored catalogs"));
  }
  return with_cache([&](CatalogCache& cache) -> Result<std::string> {
    // Has to succeed first, as it leaves in the cache the parses collected below; both steps share
    // one lock, so no other compile can evict them in between.
    if (auto compiled = check_catalogs_compile(cache, copy_without_link_units(*request)); !compiled) {
      return std::unexpected(std::move(compiled.error()));
    }
    // Makes the unit's catalog order independent of the request's, except among catalogs with
    // equal keys, which keep their given order.
    sort_by_cache_key(request->catalogs);
    auto catalogs = collect_link_catalogs(cache, request->catalogs);
    if (!catalogs) return std::unexpected(std::move(catalogs.error()));
    LinkUnit unit;
    unit.packages = std::move(request->packages);
    unit.catalogs = std::move(*catalogs);
    return catalog_records::seal_link_unit_json(unit);
  });
}

Result<void> CompilerState::clear() {
  return with_cache([](CatalogCache& cache) -> Result<void> {
    // The old entries are destroyed while the lock is still held. A poisoned state refuses this
    // too, so clearing does not revive it.
    CatalogCache().swap(cache);
    return {};
  });
}

}  // namespace catalog_driver
