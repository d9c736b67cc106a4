#pragma once
// One public output in one active locale: its source contract, the translation that serves it,
// the checks that translation must pass (its references keep the contract, every required Slot
// is placed on every path), the linking of its closure into the bundles, and its manifest entry.
#include <expected>
#include <string_view>

#include "catalog_lowering/linked_bundles.h"
#include "nelvo_catalog_compiler/output_key.h"
#include "nelvo_i18n/diagnostic.h"
#include "nelvo_i18n/manifest.h"
#include "translation_graph/translation_graph.h"

namespace catalog_lowering {

// Links output `key` for the requested locale into `bundles` and returns its manifest entry.
// `memo` keeps the interfaces inferred during one compile; the first failure ends the compile.
std::expected<nelvo_i18n::ManifestEntry, nelvo_i18n::I18nDiagnostic> link_public_output(
    const translation_graph::TranslationGraph& graph, std::string_view requested_locale,
    const nelvo_catalog_compiler::OutputKey& key, translation_graph::InterfaceMemo& memo, LinkedBundles& bundles);

// Every output the translation reaches must ask for no variable the contract of `key` lacks,
// and for none under another type.
std::expected<void, nelvo_i18n::I18nDiagnostic> check_translation_references(
    const translation_graph::TranslationGraph& graph, const nelvo_catalog_compiler::OutputKey& key,
    const translation_graph::LocaleGraph& locale_graph, const nelvo_i18n::TextMap& contract,
    translation_graph::InterfaceMemo& memo);

// Every variable of type "Slot" in the contract must be placed on every path of the translation.
std::expected<void, nelvo_i18n::I18nDiagnostic> check_required_slots(
    const translation_graph::TranslationGraph& graph, const nelvo_catalog_compiler::OutputKey& key,
    const translation_graph::LocaleGraph& locale_graph, const nelvo_i18n::TextMap& contract);

}  // namespace catalog_lowering
