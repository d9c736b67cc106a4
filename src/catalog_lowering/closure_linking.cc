#include "catalog_lowering/closure_linking.h"

#include <fmt/format.h>

#include "catalog_lowering/internal_ids.h"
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

std::expected<void, I18nDiagnostic> link_entry(LinkedEntryKind kind, const fluent::Pattern& pattern,
                                               const OutputKey& lowered_for, std::size_t catalog,
                                               const compiled_artifact::TextMap& contract, std::string_view id,
                                               std::string_view output, const translation_graph::LocaleGraph& closure,
                                               const std::vector<catalog_records::CatalogInput>& catalogs,
                                               LinkedBundles& bundles) {
  const LoweringContext context{lowered_for, catalogs, catalog, closure.locale, closure.outputs, contract,
                                &bundles.ids};
  auto lowered = lower_pattern(pattern, context);
  if (!lowered) return std::unexpected(std::move(lowered.error()));
  auto registered = register_linked_entry(bundles, kind, closure.locale, id, lowered->text);
  if (!registered) return std::unexpected(std::move(registered.error()));
  // An entry met again under its identifier has its segments recorded already, with the first
  // output that reached it.
  if (*registered) record_generated_segments(bundles, output, id, catalogs[catalog], closure.locale, *lowered);
  return {};
}

// Marks a definition (an output key text or "-" and a term, and its catalog) as linked into the
// bundle of `locale`; false when it was already.
bool first_link(LinkedBundles& bundles, std::string_view locale, std::string_view name, std::size_t catalog) {
  return bundles.linked_definitions.emplace(std::string(locale), fmt::format("{} {}", name, catalog)).second;
}

}  // namespace

std::expected<void, I18nDiagnostic> link_output_closure(const OutputKey& key,
                                                        const translation_graph::LocaleGraph& closure,
                                                        const std::vector<catalog_records::CatalogInput>& catalogs,
                                                        const ContractOf& contract_of, LinkedBundles& bundles) {
  for (const auto& [reached, index] : closure.outputs) {
    const fluent::Pattern* pattern =
        index < catalogs.size() && catalogs[index].parsed ? translation_graph::output_pattern(*catalogs[index].parsed, reached) : nullptr;
    if (pattern == nullptr) return std::unexpected(missing_output(reached));
    std::string text = catalog_records::output_key_text(reached);
    if (!first_link(bundles, closure.locale, text, index)) continue;
    const std::string& id = bundles.ids.message(closure.locale, reached, catalogs[index]);
    auto contract = contract_of(reached);
    if (!contract) return std::unexpected(std::move(contract.error()));
    if (auto linked = link_entry(LinkedEntryKind::message, *pattern, reached, index, *contract, id, text, closure,
                                 catalogs, bundles);
        !linked) {
      return linked;
    }
  }
  const std::string output = catalog_records::output_key_text(key);
  const compiled_artifact::TextMap no_variables;
  for (const auto& [index, term] : closure.terms) {
    const bool defined = index < catalogs.size() && catalogs[index].parsed &&
                         catalogs[index].parsed->terms.contains(term);
    if (!defined) return std::unexpected(missing_term(term));
    if (!first_link(bundles, closure.locale, "-" + term, index)) continue;
    const std::string& id = bundles.ids.term(closure.locale, term, catalogs[index]);
    if (auto linked = link_entry(LinkedEntryKind::term, catalogs[index].parsed->terms.at(term).value, key, index,
                                 no_variables, id, output, closure, catalogs, bundles);
        !linked) {
      return linked;
    }
  }
  return {};
}

}  // namespace catalog_lowering
