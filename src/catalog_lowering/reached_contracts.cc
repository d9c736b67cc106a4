#include "catalog_lowering/reached_contracts.h"

#include <set>
#include <span>
#include <utility>
#include <vector>

namespace catalog_lowering {

using translation_graph::ReferenceKey;

std::expected<const ReachedContract*, i18n_common::I18nDiagnostic> reached_contract(
    const translation_graph::CandidateMemo::Locale& translation, const catalog_records::OutputKey& key,
    const ContractLookup& contract_of, RememberedReachedContracts& remembered) {
  const std::string& locale_name = translation.complete.locale;
  auto locale = remembered.find(locale_name);
  if (locale == remembered.end()) {
    locale = remembered.emplace(locale_name, translation_graph::ReferenceTable<ReachedContract>{}).first;
  }
  auto& known = locale->second;
  // A definition is merged once everything it references is, on an explicit stack so a chain of
  // any length needs no recursion. A complete translation has no cycles; `entered` still keeps a
  // definition from being expanded twice.
  // The stack points into the translation's reference lists, which stay in place while no
  // definition is settled: a wide closure is not copied key by key.
  const ReferenceKey root = key;
  std::vector<const ReferenceKey*> pending = {&root};
  std::set<ReferenceKey> entered;
  std::vector<const ReachedContract*> merged_references;
  const ReachedContract* last = nullptr;
  while (!pending.empty()) {
    if (const auto found = known.find(*pending.back()); found != known.end()) {
      last = &found->second;
      pending.pop_back();
      continue;
    }
    const std::span<const ReferenceKey> references = translation.references_of(*pending.back());
    const std::size_t before = pending.size();
    merged_references.clear();
    for (const ReferenceKey& reference : references) {
      if (const auto found = known.find(reference); found != known.end()) {
        merged_references.push_back(&found->second);
      } else if (!entered.contains(reference)) {
        pending.push_back(&reference);
      }
    }
    if (pending.size() > before) {
      entered.insert(*pending[before - 1]);
      continue;
    }
    ReferenceKey top = *pending.back();
    pending.pop_back();
    ReachedContract reached;
    if (const auto* output = std::get_if<catalog_records::OutputKey>(&top)) {
      auto own = contract_of(*output);
      if (!own) return std::unexpected(std::move(own.error()));
      reached.own = *own;
    }
    for (const ReachedContract* found : merged_references) {
      if (found->types() == nullptr) continue;
      reached.conflicting = reached.conflicting || found->conflicting;
      for (const auto& [name, type] : *found->types()) {
        const compiled_artifact::TextMap* held = reached.types();
        const auto same = held == nullptr ? compiled_artifact::TextMap::const_iterator() : held->find(name);
        if (held != nullptr && same != held->end()) {
          reached.conflicting = reached.conflicting || same->second != type;
          continue;
        }
        if (!reached.merged) reached.merged = held == nullptr ? compiled_artifact::TextMap() : *held;
        reached.merged->emplace(name, type);
      }
    }
    last = &known.emplace(std::move(top), std::move(reached)).first->second;
  }
  // The key is settled last: everything above it on the stack was settled before.
  return last;
}

bool keeps_contract(const ReachedContract& reached, const compiled_artifact::TextMap& contract) {
  if (reached.conflicting) return false;
  if (reached.types() == nullptr) return true;
  for (const auto& [name, type] : *reached.types()) {
    const auto declared = contract.find(name);
    if (declared == contract.end() || declared->second != type) return false;
  }
  return true;
}

}  // namespace catalog_lowering
