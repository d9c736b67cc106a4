#pragma once
// Linking the closure of one output: every output and private term its translation reaches, as
// the candidate locale selected them, lowered and registered in the bundle of that locale.
#include <cstddef>
#include <expected>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog_lowering/linked_bundles.h"
#include "catalog_lowering/pattern_lowering.h"
#include "nelvo_catalog_compiler/catalog_input.h"
#include "nelvo_catalog_compiler/output_key.h"
#include "nelvo_i18n/diagnostic.h"
#include "nelvo_i18n/manifest.h"

namespace catalog_lowering {

// (catalog index, term identifier without "-") of the private terms reached.
using SelectedTerms = std::set<std::pair<std::size_t, std::string>>;

// What one candidate locale selected for an output's translation. Borrowed.
struct SelectedClosure {
  std::string_view locale;  // the bundle locale
  const SelectedOutputs& outputs;
  const SelectedTerms& terms;
};

// The contract (variable name -> type name) of an output's source interface.
using ContractOf = std::function<std::expected<nelvo_i18n::TextMap, nelvo_i18n::I18nDiagnostic>(
    const nelvo_catalog_compiler::OutputKey&)>;

// Lowers each reached output (key order) under its own contract and each reached term (index,
// then name) with no variables, registers them in the bundle of the closure's locale and
// records their segments; segments of terms are attributed to `key`.
std::expected<void, nelvo_i18n::I18nDiagnostic> link_output_closure(
    const nelvo_catalog_compiler::OutputKey& key, const SelectedClosure& closure,
    const std::vector<nelvo_catalog_compiler::CatalogInput>& catalogs, const ContractOf& contract_of,
    LinkedBundles& bundles);

}  // namespace catalog_lowering
