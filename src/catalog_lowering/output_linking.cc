/*
 * Takes one output from its source contract to a manifest entry, stopping at the first diagnostic.
 * link_public_output infers the contract, selects a translation, runs the reference, slot and
 * placeable checks, links the closure into the bundles and then builds the entry. CompileLinking
 * is handed to each of these steps and holds their memo tables, so results carry over between
 * outputs and hold for a single graph. The checks come before linking, so an output that fails one
 * adds no definitions to the bundles.
 */
#include "catalog_lowering/output_linking.h"

#include <fmt/format.h>
#include <utility>
#include <vector>

#include "catalog_lowering/closure_linking.h"
#include "catalog_lowering/internal_ids.h"
#include "catalog_lowering/slot_counts.h"
#include "catalog_source/catalog_source.h"
#include "fluent/bundle.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using catalog_records::OutputKey;
using catalog_records::output_key_text;
using i18n_common::I18nDiagnostic;
using translation_graph::TranslationGraph;

// Returns a pointer into linking.contracts, inferring the interface on the first request and
// storing nothing when inference fails. link_public_output keeps such a pointer while later calls
// add entries, so the table must not move its values as it grows.
std::expected<const compiled_artifact::TextMap*, I18nDiagnostic> contract_of(const TranslationGraph& graph,
                                                                       const OutputKey& key, CompileLinking& linking) {
  if (const auto known = linking.contracts.find(key); known != linking.contracts.end()) return &known->second;
  translation_graph::ReferenceStack stack;
  auto interface = translation_graph::infer_source_interface(graph, key, stack, linking.interfaces);
  if (!interface) return std::unexpected(std::move(interface.error()));
  return &linking.contracts.emplace(key, translation_graph::interface_contract(**interface)).first->second;
}

// The catalog the translation selected for `key`.
std::expected<std::size_t, I18nDiagnostic> chosen_catalog(const TranslationGraph& graph,
                                                          const translation_graph::LocaleGraph& locale_graph,
                                                          const OutputKey& key) {
  // A missing key and an index past the catalogs count as the same internal fault, which lets
  // callers index graph.catalogs with the result without another test.
  const auto chosen = locale_graph.outputs.find(key);
  if (chosen == locale_graph.outputs.end() || chosen->second >= graph.catalogs.size()) {
    return std::unexpected(i18n_common::make_diagnostic(
        "I18N_INTERNAL_GRAPH",
        fmt::format("linked graph omitted public reference {}", unicode::debug_quoted(output_key_text(key)))));
  }
  return chosen->second;
}

// The place is looked up by message id alone, so a fault in an attribute's output is reported at
// the message that holds it.
I18nDiagnostic at_message(std::string_view code, std::string message, const TranslationGraph& graph,
                          std::size_t catalog, const OutputKey& key) {
  return catalog_source::diagnostic_at_message(code, std::move(message),
                                               catalog_source::CatalogText::of(graph.catalogs[catalog]),
                                               key.message_id);
}

// Two catalogs feed one entry. The owner's source catalog gives the defining path, span, line and
// column; the catalog chosen for the locale gives the internal id, the layer and the second path.
// Mixing them up would place the definition inside a translation.
std::expected<compiled_artifact::ManifestEntry, I18nDiagnostic> manifest_entry(
    const TranslationGraph& graph, const OutputKey& key, const translation_graph::LocaleGraph& locale_graph,
    compiled_artifact::TextMap contract, const translation_graph::SourceInterface& interface, CompileLinking& linking) {
  auto chosen = chosen_catalog(graph, locale_graph, key);
  if (!chosen) return std::unexpected(std::move(chosen.error()));
  const std::string* owner = translation_graph::find_owner(graph, key.message_id);
  const auto package = owner == nullptr ? graph.packages.end() : graph.packages.find(*owner);
  // A message without an owner was mapped to end() above, so this one test covers both a missing
  // owner and an owner without a package. Past it, `owner` is not null and can be dereferenced.
  if (package == graph.packages.end()) {
    return std::unexpected(i18n_common::make_diagnostic(
        "I18N_UNKNOWN_PUBLIC_MESSAGE",
        fmt::format("message {} has no defining package", unicode::debug_quoted(key.message_id))));
  }
  auto source = translation_graph::select_owner_source_catalog(graph, key, linking.interfaces);
  if (!source) return std::unexpected(std::move(source.error()));
  const catalog_records::CatalogInput& definition = graph.catalogs[*source];
  const catalog_records::CatalogInput& selected = graph.catalogs[*chosen];
  const i18n_common::IdentifierSpan span = translation_graph::definition_span(*definition.parsed, key);
  const std::string_view definition_source =
      definition.source ? std::string_view(*definition.source) : std::string_view();
  // try_emplace builds the line index on the first definition taken from a catalog and reuses it
  // for later ones. A catalog without source text is indexed as empty text.
  const unicode::LineColumn place =
      linking.definition_lines.try_emplace(*source, definition_source).first->second.at(span.start);
  return compiled_artifact::ManifestEntry{*owner,
                                   package->second.source_locale,
                                   definition.path,
                                   span.start,
                                   span.end,
                                   place.line,
                                   place.column,
                                   locale_graph.locale,
                                   std::string(linking.bundles.ids.message(locale_graph.locale, key, selected)),
                                   std::move(contract),
                                   interface,
                                   selected.layer,
                                   selected.path};
}

}  // namespace

// The contract is an upper bound: a reached output may use fewer variables, but none beyond it.
// With a contract of $name as str, a reached output asking for $count is refused as an added
// argument, and one asking for $name as int as a type conflict.
std::expected<void, I18nDiagnostic> check_translation_references(const TranslationGraph& graph, const OutputKey& key,
                                                                 const translation_graph::LocaleGraph& locale_graph,
                                                                 const compiled_artifact::TextMap& contract,
                                                                 CompileLinking& linking) {
  // Key order makes the reported fault the same on every run when several outputs break the
  // contract.
  for (const auto* entry : translation_graph::outputs_in_key_order(locale_graph.outputs)) {
    const auto& [reached, catalog] = *entry;
    if (reached == key) continue;  // its own contract
    auto reached_contract = contract_of(graph, reached, linking);
    if (!reached_contract) return std::unexpected(std::move(reached_contract.error()));
    for (const auto& [name, type] : **reached_contract) {
      const auto declared = contract.find(name);
      if (declared == contract.end()) {
        // `catalog` is the one chosen for the reached output, so the diagnostic points at the
        // message that brings in the variable, while the text names the output being linked.
        return std::unexpected(at_message("I18N_TRANSLATION_REFERENCE_ARGUMENT_ADDED",
                                          fmt::format("translation graph for {} introduces ${} through public "
                                                      "reference {}",
                                                      unicode::debug_quoted(output_key_text(key)), name,
                                                      unicode::debug_quoted(output_key_text(reached))),
                                          graph, catalog, reached));
      }
      if (declared->second != type) {
        return std::unexpected(at_message("I18N_TRANSLATION_REFERENCE_TYPE_CONFLICT",
                                          fmt::format("translation graph for {} needs ${} as {}, but its source "
                                                      "interface declares {}",
                                                      unicode::debug_quoted(output_key_text(key)), name, type,
                                                      declared->second),
                                          graph, catalog, reached));
      }
    }
  }
  return {};
}

// Slots are taken from the source contract and counted from `key` through the outputs chosen for
// this locale. The names in `required` are views into the contract's keys, so the contract must
// outlive the loop below.
std::expected<void, I18nDiagnostic> check_required_slots(const TranslationGraph& graph, const OutputKey& key,
                                                         const translation_graph::LocaleGraph& locale_graph,
                                                         const compiled_artifact::TextMap& contract,
                                                         CompileLinking& linking) {
  std::vector<std::string_view> required;
  for (const auto& [name, type] : contract) {
    if (type == "Slot") required.push_back(name);
  }
  // Contracts without a Slot leave here, before any walk and before an entry is made in
  // linking.slot_counts.
  if (required.empty()) return {};
  // Outputs with the same locale and an equal contract share one memo. Indexing the map creates it
  // empty for the first of them, and map entries keep their address as others are added.
  SlotCountContext context{graph.catalogs, locale_graph.outputs, contract,
                           linking.slot_counts[{locale_graph.locale, contract}]};
  std::vector<OutputKey> stack;
  auto counts = count_output_slots(key, context, stack);
  if (!counts) return std::unexpected(std::move(counts.error()));
  for (const std::string_view name : required) {
    const auto placed = counts->find(std::string(name));
    // A slot absent from the counts is treated like one with a count of 0: both mean it is
    // missing.
    if (placed != counts->end() && placed->second != 0) continue;
    auto chosen = chosen_catalog(graph, locale_graph, key);
    if (!chosen) return std::unexpected(std::move(chosen.error()));
    return std::unexpected(at_message(
        "I18N_REQUIRED_SLOT_MISSING",
        fmt::format("translation of {} omits required Slot ${} on a reachable path",
                    unicode::debug_quoted(output_key_text(key)), name),
        graph, *chosen, key));
  }
  return {};
}

// The limit is inclusive: a count equal to kMaxPlaceables passes and one more fails. The chosen
// catalog is looked up only on failure, to place the diagnostic.
std::expected<void, I18nDiagnostic> check_placeable_limit(const TranslationGraph& graph, const OutputKey& key,
                                                          const translation_graph::LocaleGraph& locale_graph,
                                                          CompileLinking& linking) {
  auto count = count_output_placeables(key, locale_graph, graph.catalogs, linking.placeable_counts);
  if (!count) return std::unexpected(std::move(count.error()));
  if (*count <= fluent::kMaxPlaceables) return {};
  auto chosen = chosen_catalog(graph, locale_graph, key);
  if (!chosen) return std::unexpected(std::move(chosen.error()));
  return std::unexpected(at_message(
      "I18N_PLACEABLE_LIMIT",
      fmt::format("translation of {} can resolve more than {} placeables in one formatting",
                  unicode::debug_quoted(output_key_text(key)), fluent::kMaxPlaceables),
      graph, *chosen, key));
}

// `requested_locale` serves the selection alone. Afterwards the locale comes from the selected
// translation, and that is the one the slot memo and the manifest entry use.
std::expected<compiled_artifact::ManifestEntry, I18nDiagnostic> link_public_output(const TranslationGraph& graph,
                                                                           std::string_view requested_locale,
                                                                           const OutputKey& key,
                                                                           CompileLinking& linking) {
  translation_graph::ReferenceStack stack;
  auto inferred = translation_graph::infer_source_interface(graph, key, stack, linking.interfaces);
  if (!inferred) return std::unexpected(std::move(inferred.error()));
  const translation_graph::SourceInterface& interface = **inferred;  // memo entries stay in place
  // Goes through the same interface memo as the inference above. Both results are needed: the
  // contract for the checks, the whole interface for the manifest entry.
  auto contract = contract_of(graph, key, linking);
  if (!contract) return std::unexpected(std::move(contract.error()));

  auto selected =
      translation_graph::select_output_candidate(graph, requested_locale, key, linking.interfaces, linking.candidates);
  if (!selected) return std::unexpected(std::move(selected.error()));
  // The bundle locale's complete translations, shared by its outputs: they hold this output's
  // closure, and every walk below stops at what earlier outputs settled.
  const translation_graph::CandidateMemo::Locale& settled = **selected;
  const translation_graph::LocaleGraph& translation = settled.complete;
  // Quick test over the memoized contracts of the closure. It tells whether the contract is kept,
  // without naming the output that breaks it, so the slower walk is left for the failing case.
  auto reached = reached_contract(
      settled, key, [&](const OutputKey& output) { return contract_of(graph, output, linking); },
      linking.reached_contracts);
  if (!reached) return std::unexpected(std::move(reached.error()));
  if (!keeps_contract(**reached, **contract)) {
    // The compile ends here: the closure is walked in full to name the first output at fault.
    const translation_graph::LocaleGraph closure = collect_closure(settled, key, nullptr);
    // The check loops over all outputs of the graph it is given, so it gets the closure.
    // `translation` also serves other outputs of the locale, and those would be wrongly held to
    // this contract.
    if (auto checked = check_translation_references(graph, key, closure, **contract, linking); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  // This check and the next can take the locale's full translation because they start counting at
  // `key` rather than looping over its outputs.
  if (auto placed = check_required_slots(graph, key, translation, **contract, linking); !placed) {
    return std::unexpected(std::move(placed.error()));
  }
  if (auto within = check_placeable_limit(graph, key, translation, linking); !within) {
    return std::unexpected(std::move(within.error()));
  }
  // Adapts contract_of to a callback that returns maps by value, so the memoized contract is
  // copied. The return type is spelled out because the two return statements have different types.
  const ContractOf contracts = [&](const OutputKey& reached) -> std::expected<compiled_artifact::TextMap, I18nDiagnostic> {
    auto found = contract_of(graph, reached, linking);
    if (!found) return std::unexpected(std::move(found.error()));
    return **found;
  };
  if (auto linked = link_new_definitions(graph, key, settled, contracts, linking.bundles); !linked) {
    return std::unexpected(std::move(linked.error()));
  }
  // The contract is passed by value, so the entry owns a copy and the memoized one stays usable
  // for later outputs.
  return manifest_entry(graph, key, translation, **contract, interface, linking);
}

}  // namespace catalog_lowering
