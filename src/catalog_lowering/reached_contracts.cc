#include "catalog_lowering/reached_contracts.h"

#include <set>
#include <utility>
#include <vector>

namespace catalog_lowering {

using translation_graph::ReferenceKey;

std::expected<const ReachedContract*, i18n_common::I18nDiagnostic> reached_contract(
    const translation_graph::TranslationGraph& graph, const translation_graph::LocaleGraph& translation,
    const catalog_records::OutputKey& key, const ContractLookup& contract_of, RememberedReachedContracts& remembered) {
  auto locale = remembered.find(translation.locale);
  if (locale == remembered.end()) locale = remembered.emplace(translation.locale, std::map<ReferenceKey, ReachedContract>{}).first;
  auto& known = locale->second;
  // A definition is merged once everything it references is, on an explicit stack so a chain of
  // any length needs no recursion. A complete translation has no cycles; `entered` still keeps a
  // definition from being expanded twice.
  std::vector<ReferenceKey> pending = {key};
  std::set<ReferenceKey> entered;
  while (!pending.empty()) {
    const ReferenceKey top = pending.back();
    if (known.contains(top)) {
      pending.pop_back();
      continue;
    }
    const std::vector<ReferenceKey> references = translation_graph::selected_references(graph, translation, top);
    if (entered.insert(top).second) {
      const std::size_t before = pending.size();
      for (const ReferenceKey& reference : references) {
        if (!known.contains(reference) && !entered.contains(reference)) pending.push_back(reference);
      }
      if (pending.size() > before) continue;
    }
    ReachedContract merged;
    if (const auto* output = std::get_if<catalog_records::OutputKey>(&top)) {
      auto own = contract_of(*output);
      if (!own) return std::unexpected(std::move(own.error()));
      merged.types = **own;
    }
    for (const ReferenceKey& reference : references) {
      const auto found = known.find(reference);
      if (found == known.end()) continue;
      merged.conflicting = merged.conflicting || found->second.conflicting;
      for (const auto& [name, type] : found->second.types) {
        const auto [held, added] = merged.types.emplace(name, type);
        if (!added && held->second != type) merged.conflicting = true;
      }
    }
    known.emplace(top, std::move(merged));
    pending.pop_back();
  }
  return &known.at(key);
}

bool keeps_contract(const ReachedContract& reached, const compiled_artifact::TextMap& contract) {
  if (reached.conflicting) return false;
  for (const auto& [name, type] : reached.types) {
    const auto declared = contract.find(name);
    if (declared == contract.end() || declared->second != type) return false;
  }
  return true;
}

}  // namespace catalog_lowering
