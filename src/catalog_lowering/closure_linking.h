#pragma once
// Linking the closure of one output: every output and private term its translation reaches, as
// the candidate locale selected them, lowered and registered in the bundle of that locale.
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_lowering/linked_bundles.h"
#include "catalog_lowering/pattern_lowering.h"
#include "catalog_records/catalog_input.h"
#include "catalog_records/output_key.h"
#include "compiled_artifact/manifest.h"
#include "i18n_common/diagnostic.h"
#include "translation_graph/translation_graph.h"

namespace catalog_lowering {

// The contract (variable name -> type name) of an output's source interface.
using ContractOf = std::function<std::expected<compiled_artifact::TextMap, i18n_common::I18nDiagnostic>(
    const catalog_records::OutputKey&)>;

// Lowers each output the candidate locale reached for `key` (key order) under its own contract
// and each private term (catalog, then name) with no variables, registers them in the bundle of
// that locale and records their segments; segments of terms are attributed to `key`.
std::expected<void, i18n_common::I18nDiagnostic> link_output_closure(
    const catalog_records::OutputKey& key, const translation_graph::LocaleGraph& closure,
    const std::vector<catalog_records::CatalogInput>& catalogs, const ContractOf& contract_of,
    LinkedBundles& bundles);

// The definitions reachable from `key` among the complete translations of `translation`'s locale
// (key included), each output with its selected catalog, without those in `settled` nor what is
// reached only through them.
translation_graph::LocaleGraph collect_closure(const translation_graph::CandidateMemo::Locale& translation,
                                               const catalog_records::OutputKey& key,
                                               const translation_graph::ReferenceSet* settled);

// link_output_closure for an output whose translation is among the complete translations of
// `translation`'s locale, which all its outputs share: only what earlier outputs did not link is
// lowered, in the same order.
std::expected<void, i18n_common::I18nDiagnostic> link_new_definitions(
    const translation_graph::TranslationGraph& graph, const catalog_records::OutputKey& key,
    const translation_graph::CandidateMemo::Locale& translation, const ContractOf& contract_of,
    LinkedBundles& bundles);

}  // namespace catalog_lowering
