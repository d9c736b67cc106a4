/*
 * Lowers the messages and terms an output reaches into the bundle of one locale. A closure is
 * gathered by walking references, then its entries are lowered one by one, each under an
 * identifier from the bundles' shared id table. `linked_definitions` in the bundles records per
 * locale what has been linked, so a definition reached from several outputs is lowered once. There
 * are two ways in: link_output_closure takes a finished closure, while link_new_definitions walks
 * for itself and leaves out what is already linked.
 */
#include "catalog_lowering/closure_linking.h"

#include <fmt/format.h>

#include <utility>

#include "catalog_lowering/internal_ids.h"
#include "catalog_source/catalog_source.h"
#include "translation_graph/translation_graph.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using catalog_records::OutputKey;
using i18n_common::I18nDiagnostic;

// The closure names a definition its catalog does not hold: the selection broke its promise.
I18nDiagnostic missing_output(const OutputKey& key) {
  return i18n_common::make_diagnostic(
      "I18N_INTERNAL_GRAPH", fmt::format("linked graph omitted public reference {}",
                                         unicode::debug_quoted(catalog_records::output_key_text(key))));
}

I18nDiagnostic missing_term(std::string_view term) {
  return i18n_common::make_diagnostic("I18N_INTERNAL_GRAPH", fmt::format("linked graph omitted private term -{}", term));
}

// What a lowering of the closure reads besides each pattern.
struct ClosureContext {
  // Holds views and references, so the graph and catalogs behind it must outlive the link_entries
  // call it is made for.
  std::string_view locale;
  const SelectedOutputs& selected;  // where references are looked up
  // Indexed by the catalog number that each output maps to and each term key carries.
  const std::vector<catalog_records::CatalogInput>& catalogs;
};

// Lowers the pattern of the entry written `entry` ("-" leads a term's) in `catalog` into the bundle.
std::expected<void, I18nDiagnostic> link_entry(LinkedEntryKind kind, const fluent::Pattern& pattern,
                                               std::string_view entry, const OutputKey& lowered_for,
                                               std::size_t catalog,
                                               const compiled_artifact::TextMap& contract, std::string_view id,
                                               std::string_view output, const ClosureContext& closure,
                                               LinkedBundles& bundles) {
  // The id table passed along is the one link_entries takes its identifiers from, so a reference
  // and its definition can agree on the name.
  const LoweringContext context{lowered_for, closure.catalogs, catalog, closure.locale, closure.selected, contract,
                                &bundles.ids};
  auto lowered = lower_pattern(pattern, context);
  if (!lowered) {
    // The error is placed at the entry being lowered, within the catalog that defines it, which
    // may differ from the catalog of the output that led here.
    return std::unexpected(catalog_source::placed_at_message(
        std::move(lowered.error()), catalog_source::CatalogText::of(closure.catalogs[catalog]), entry));
  }
  auto registered = register_linked_entry(bundles, kind, closure.locale, id, std::move(lowered->text));
  if (!registered) return std::unexpected(std::move(registered.error()));
  // An entry met again under its identifier has its segments recorded already, with the first
  // output that reached it.
  if (*registered) record_generated_segments(bundles, output, id, closure.catalogs[catalog], closure.locale, *lowered);
  return {};
}

// Marks a definition as linked into the bundle of `locale`; false when it was already.
bool first_link(LinkedBundles& bundles, std::string_view locale, translation_graph::ReferenceKey key) {
  auto linked = bundles.linked_definitions.find(locale);
  if (linked == bundles.linked_definitions.end()) {
    linked = bundles.linked_definitions.emplace(std::string(locale), translation_graph::ReferenceSet{}).first;
  }
  // The mark is made before the entry is lowered, so bundles from a failed link must be dropped,
  // as link_public_outputs does by returning at the first error.
  return linked->second.try_emplace(std::move(key)).second;
}

// Links every definition of `entries` not yet in the bundle: outputs in key order, then terms.
std::expected<void, I18nDiagnostic> link_entries(const OutputKey& key, const translation_graph::LocaleGraph& entries,
                                                 const ClosureContext& closure, const ContractOf& contract_of,
                                                 LinkedBundles& bundles) {
  const std::vector<catalog_records::CatalogInput>& catalogs = closure.catalogs;
  // A fixed order also fixes which of several failing definitions is reported.
  for (const auto* entry : translation_graph::outputs_in_key_order(entries.outputs)) {
    const auto& [reached, index] = *entry;
    const fluent::Pattern* pattern =
        index < catalogs.size() && catalogs[index].parsed ? translation_graph::output_pattern(*catalogs[index].parsed, reached) : nullptr;
    // Null covers three cases: an index past the catalogs, a catalog without a parse, and a parse
    // without that pattern. The test precedes the skip below, so it applies to definitions linked
    // earlier too.
    if (pattern == nullptr) return std::unexpected(missing_output(reached));
    if (!first_link(bundles, closure.locale, reached)) continue;
    const std::string text = catalog_records::output_key_text(reached);
    const std::string_view id = bundles.ids.message(closure.locale, reached, catalogs[index]);
    // Asked for after the skip, so a definition that is already linked costs no contract.
    auto contract = contract_of(reached);
    if (!contract) return std::unexpected(std::move(contract.error()));
    // A message is lowered for itself, and its segments are recorded under its own output text,
    // not under `key`.
    if (auto linked = link_entry(LinkedEntryKind::message, *pattern, reached.message_id, reached, index, *contract,
                                 id, text, closure, bundles);
        !linked) {
      return linked;
    }
  }
  const std::string output = catalog_records::output_key_text(key);
  // Terms are lowered against an empty contract, so no variable of the calling output is declared
  // for them.
  const compiled_artifact::TextMap no_variables;
  for (const auto& [index, term] : entries.terms) {
    const bool defined = index < catalogs.size() && catalogs[index].parsed &&
                         catalogs[index].parsed->terms.contains(term);
    if (!defined) return std::unexpected(missing_term(term));
    // The catalog index is part of the key: "brand" in catalog 2 and "brand" in catalog 5 are two
    // definitions, each linked on its own.
    if (!first_link(bundles, closure.locale, translation_graph::TermKey{index, term})) continue;
    const std::string_view id = bundles.ids.term(closure.locale, term, catalogs[index]);
    const std::string written = "-" + std::string(term);
    // A term is no public output, so it is lowered for `key`, the output whose linking first
    // reached it, and its segments are recorded there.
    if (auto linked = link_entry(LinkedEntryKind::term, catalogs[index].parsed->terms.at(term).value, written, key,
                                 index, no_variables, id, output, closure, bundles);
        !linked) {
      return linked;
    }
  }
  return {};
}

}  // namespace

std::expected<void, I18nDiagnostic> link_output_closure(const OutputKey& key,
                                                        const translation_graph::LocaleGraph& closure,
                                                        const std::vector<catalog_records::CatalogInput>& catalogs,
                                                        const ContractOf& contract_of, LinkedBundles& bundles) {
  // References are looked up in the closure itself, so it has to hold every output its entries
  // refer to, including those linked before.
  return link_entries(key, closure, {closure.locale, closure.outputs, catalogs}, contract_of, bundles);
}

// Walks with an explicit stack, so a long reference chain does not deepen the call stack. Cycles
// end because an entry already in the closure pushes nothing: if A and B refer to each other, A is
// added and pushes B, B is added and pushes A, and the second A is refused, leaving the stack
// empty. With `settled` null the walk covers everything reachable.
translation_graph::LocaleGraph collect_closure(const translation_graph::CandidateMemo::Locale& translation,
                                               const OutputKey& key,
                                               const translation_graph::ReferenceSet* settled) {
  const translation_graph::LocaleGraph& complete = translation.complete;
  translation_graph::LocaleGraph closure{complete.locale};
  std::vector<translation_graph::ReferenceKey> pending = {key};
  while (!pending.empty()) {
    translation_graph::ReferenceKey top = std::move(pending.back());
    pending.pop_back();
    // Skips the definition together with whatever is reached through it alone.
    if (settled != nullptr && settled->contains(top)) continue;
    if (const auto* output = std::get_if<OutputKey>(&top)) {
      // An output the translation lacks stays out; lowering its referrer reports it.
      const auto selected = complete.outputs.find(*output);
      // One test for two cases: an output the translation lacks, and one the walk has already
      // added.
      if (selected == complete.outputs.end() || !closure.outputs.emplace(*output, selected->second).second) continue;
    } else if (!closure.terms.insert(std::get<translation_graph::TermKey>(top)).second) {
      continue;
    }
    const auto references = translation.references_of(top);
    pending.insert(pending.end(), references.begin(), references.end());
  }
  return closure;
}

std::expected<void, I18nDiagnostic> link_new_definitions(const translation_graph::TranslationGraph& graph,
                                                         const OutputKey& key,
                                                         const translation_graph::CandidateMemo::Locale& translation,
                                                         const ContractOf& contract_of, LinkedBundles& bundles) {
  const translation_graph::LocaleGraph& complete = translation.complete;
  // A linked definition had its whole closure linked with it, so the walk stops there.
  const auto linked = bundles.linked_definitions.find(complete.locale);
  // If `key` itself is linked already, the result is empty and nothing is lowered. The walk
  // finishes with the linked set before link_entries starts adding to that same set.
  const translation_graph::LocaleGraph fresh =
      collect_closure(translation, key, linked == bundles.linked_definitions.end() ? nullptr : &linked->second);
  // Looks references up in the complete outputs rather than in `fresh`, which lacks the
  // definitions linked earlier; a new entry may still refer to those.
  return link_entries(key, fresh, {complete.locale, complete.outputs, graph.catalogs}, contract_of, bundles);
}

}  // namespace catalog_lowering
