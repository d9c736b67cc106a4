#pragma once
// The phases of a compile that have files of their own, for compile_catalogs.
#include <cstdint>
#include <vector>

#include "catalog_driver/catalog_driver.h"
#include "catalog_records/catalog_input.h"
#include "catalog_records/output_key.h"
#include "compiled_artifact/compile_result.h"
#include "translation_graph/translation_graph.h"

namespace catalog_driver {

using catalog_records::CatalogInput;

// Links the request's units, taken out of it, one at a time in request order: each is read and
// verified completely before its packages are appended to the request's and its catalogs to
// `inputs`. Nothing of a unit that fails is added.
Result<void> link_request_units(CompileRequest& request, std::vector<CatalogInput>& inputs);

// Every stored pattern of the catalog (messages, then terms, by identifier; a value, then its
// attributes) scanned for bidi controls, diagnostics placed through `context`.
Result<void> recheck_link_catalog_bidi(const LinkCatalog& catalog, const CatalogInput& context);

struct CacheCounts {
  std::uint64_t parsed = 0;
  std::uint64_t reused = 0;
  std::uint64_t invalidated = 0;
  std::uint64_t evicted = 0;
};

// Evicts the entries no request catalog has, then reuses or parses every request catalog in
// cache order (package, locale, precedence, layer, path) and appends it to `inputs`. Every
// change made to the cache before a failure stays.
Result<CacheCounts> update_catalog_cache(CatalogCache& cache, std::vector<CatalogSpec> catalogs,
                                         std::vector<CatalogInput>& inputs);

// What a compile keeps of its linked outputs: all of the artifact, or nothing but the verdict
// (a link unit's compile, which drops its result).
enum class LinkedOutputs { artifact, checks_only };

// Phases 10 to 12 of a compile: for every locale (in byte order) and public output, the output's
// candidate selected, checked and lowered into its bundle, and its manifest entry; then the
// bundle texts and source maps. Fills `artifacts`, `manifest`, `source_maps` and
// `stats.linked_outputs` of `result`; with LinkedOutputs::checks_only, only the count, after the
// same checks.
Result<void> link_public_outputs(const translation_graph::TranslationGraph& graph,
                                 const format_registry::FormatRegistrySpec& registry,
                                 const std::vector<std::string>& locales,
                                 const std::vector<catalog_records::OutputKey>& outputs, LinkedOutputs kept,
                                 compiled_artifact::CompileResult& result);

}  // namespace catalog_driver
