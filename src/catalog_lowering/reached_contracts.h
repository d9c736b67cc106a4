#pragma once
// The variables every output of a translation's closure asks for, merged per definition and
// kept per bundle locale: an output checks its references against its own contract in one look,
// however many outputs its translation reaches and however many other outputs reach them too.
#include <expected>
#include <functional>
#include <map>
#include <memory_resource>
#include <optional>
#include <string>

#include "catalog_records/output_key.h"
#include "compiled_artifact/manifest.h"
#include "i18n_common/diagnostic.h"
#include "translation_graph/translation_graph.h"

namespace catalog_lowering {

// Variable name -> type name. Most definitions reach no variable their own contract lacks, so
// the merge is copied only when a reference adds one.
struct ReachedContract {
  const compiled_artifact::TextMap* own = nullptr;  // the output's contract, none for a term
  std::optional<compiled_artifact::TextMap> merged;  // own and what the references added
  bool conflicting = false;                          // two reached outputs give a variable different types

  const compiled_artifact::TextMap* types() const { return merged ? &*merged : own; }
};

// By bundle locale, then definition.
using RememberedReachedContracts =
    std::pmr::map<std::string, translation_graph::ReferenceTable<ReachedContract>, std::less<>>;

using ContractLookup = std::function<std::expected<const compiled_artifact::TextMap*, i18n_common::I18nDiagnostic>(
    const catalog_records::OutputKey&)>;

// The contracts of `key` and of every output reachable from it among the complete translations
// of `translation`'s locale, merged. The contracts `contract_of` gives must outlive the result.
std::expected<const ReachedContract*, i18n_common::I18nDiagnostic> reached_contract(
    const translation_graph::CandidateMemo::Locale& translation, const catalog_records::OutputKey& key,
    const ContractLookup& contract_of, RememberedReachedContracts& remembered);

// True when every variable reached is in `contract` under the same type.
bool keeps_contract(const ReachedContract& reached, const compiled_artifact::TextMap& contract);

}  // namespace catalog_lowering
