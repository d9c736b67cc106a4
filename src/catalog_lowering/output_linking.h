#pragma once
// One public output in one active locale: its source contract, the translation that serves it,
// the checks that translation must pass (its references keep the contract, every required Slot
// is placed on every path), the linking of its closure into the bundles, and its manifest entry.
#include <expected>
#include <map>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <utility>
#include <string_view>

#include "catalog_lowering/linked_bundles.h"
#include "catalog_lowering/placeable_counts.h"
#include "catalog_lowering/reached_contracts.h"
#include "catalog_lowering/slot_counts.h"
#include "catalog_records/output_key.h"
#include "compiled_artifact/manifest.h"
#include "i18n_common/diagnostic.h"
#include "translation_graph/translation_graph.h"
#include "unicode/line_column.h"

namespace catalog_lowering {

// What the outputs of one compile share while they are linked: results that are pure functions
// of the graph, kept so that outputs reaching the same definitions do not redo them.
struct CompileLinking {
  // The nodes of the tables below, one or more for every output and definition: allocated close
  // together in the order the walks make them, and released at once when the compile ends
  // rather than one by one from all over the heap.
  std::pmr::monotonic_buffer_resource arena;
  translation_graph::InterfaceMemo interfaces{&arena};
  translation_graph::CandidateMemo candidates{{}, &arena};
  RememberedReachedContracts reached_contracts{&arena};
  translation_graph::KeyedTable<catalog_records::OutputKey, compiled_artifact::TextMap> contracts{&arena};
  // By bundle locale and parameter types: a count depends on nothing else.
  std::map<std::pair<std::string, compiled_artifact::TextMap>, RememberedSlotCounts> slot_counts;
  RememberedPlaceableCounts placeable_counts{&arena};
  LinkedBundles bundles;  // what the compile's bundle texts and source maps are assembled from
  // By catalog index: where the definitions of manifest entries are placed, without scanning a
  // catalog from its start for every output it defines.
  std::map<std::size_t, unicode::LineIndex> definition_lines;
};

// Links output `key` for the requested locale into `linking.bundles` and returns its manifest
// entry. The first failure ends the compile.
std::expected<compiled_artifact::ManifestEntry, i18n_common::I18nDiagnostic> link_public_output(
    const translation_graph::TranslationGraph& graph, std::string_view requested_locale,
    const catalog_records::OutputKey& key, CompileLinking& linking);

// Every output the translation reaches must ask for no variable the contract of `key` lacks,
// and for none under another type.
std::expected<void, i18n_common::I18nDiagnostic> check_translation_references(
    const translation_graph::TranslationGraph& graph, const catalog_records::OutputKey& key,
    const translation_graph::LocaleGraph& locale_graph, const compiled_artifact::TextMap& contract, CompileLinking& linking);

// Every variable of type "Slot" in the contract must be placed on every path of the translation.
std::expected<void, i18n_common::I18nDiagnostic> check_required_slots(
    const translation_graph::TranslationGraph& graph, const catalog_records::OutputKey& key,
    const translation_graph::LocaleGraph& locale_graph, const compiled_artifact::TextMap& contract, CompileLinking& linking);

// The translation must not resolve more placeables in one formatting than the runtime allows.
std::expected<void, i18n_common::I18nDiagnostic> check_placeable_limit(
    const translation_graph::TranslationGraph& graph, const catalog_records::OutputKey& key,
    const translation_graph::LocaleGraph& locale_graph, CompileLinking& linking);

}  // namespace catalog_lowering
