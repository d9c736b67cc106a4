#include <fmt/format.h>

#include <algorithm>

#include "translation_graph/catalog_lookup.h"

namespace translation_graph {
namespace {

using catalog_records::output_key_text;
using i18n_common::make_diagnostic;

// The source locale of the package that owns the output's message.
Result<const std::string*> owner_source_locale(const TranslationGraph& graph, const OutputKey& key) {
  const std::string* owner = find_owner(graph, key.message_id);
  auto package = owner == nullptr ? graph.packages.end() : graph.packages.find(*owner);
  if (package == graph.packages.end()) {
    return std::unexpected(
        make_diagnostic("I18N_UNKNOWN_PUBLIC_MESSAGE", fmt::format("unknown message {}", quoted(key.message_id))));
  }
  return &package->second.source_locale;
}

// Not reached with a well-formed graph: the candidate list is never empty.
I18nDiagnostic no_complete_graph(const OutputKey& key) {
  return make_diagnostic(kCandidateIncomplete, fmt::format("no complete graph for {}", quoted(output_key_text(key))));
}

// The requested locale, its fallbacks depth first, then the owner's source locale, each once.
std::vector<std::string> candidate_locales(const TranslationGraph& graph, std::string_view locale,
                                           const std::string& source_locale) {
  std::vector<std::string> chain = {std::string(locale)};
  expand_fallback_locales(graph.fallbacks, locale, chain);
  if (std::find(chain.begin(), chain.end(), source_locale) == chain.end()) chain.push_back(source_locale);
  return chain;
}

// What the first locale of `locale` and its fallbacks, depth first, that holds the whole
// translation of `key` settled; null when none does. A locale's answer is kept: it does not
// depend on the locale the search started from, because a fallback met again was searched before
// without an answer, and the fallback graph has no cycles.
Result<const CandidateMemo::Locale*> first_complete_fallback(const TranslationGraph& graph, std::string_view locale,
                                                             const OutputKey& key, InterfaceMemo& memo,
                                                             CandidateMemo& candidates) {
  struct Frame {
    CandidateMemo::Locale* settled;
    const std::vector<std::string>* fallbacks;
    std::size_t next = 0;
  };
  std::vector<Frame> frames;
  const CandidateMemo::Locale* found = nullptr;
  // Answers the locale from its own translation or from what is known of its fallbacks; else
  // opens a frame to search them.
  auto enter = [&](std::string_view entered) -> Result<void> {
    auto complete = check_candidate_locale(graph, entered, key, memo, candidates);
    if (!complete) return std::unexpected(std::move(complete.error()));
    CandidateMemo::Locale& settled = candidates.locales.find(entered)->second;
    if (*complete) {
      found = &settled;
      return {};
    }
    if (const auto known = settled.first_complete.find(key); known != settled.first_complete.end()) {
      found = known->second;
      return {};
    }
    const auto fallbacks = graph.fallbacks.find(std::string(entered));
    frames.push_back({&settled, fallbacks == graph.fallbacks.end() ? nullptr : &fallbacks->second});
    return {};
  };
  if (auto entered = enter(locale); !entered) return std::unexpected(std::move(entered.error()));
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (found == nullptr && top.fallbacks != nullptr && top.next < top.fallbacks->size()) {
      auto entered = enter((*top.fallbacks)[top.next++]);
      if (!entered) return std::unexpected(std::move(entered.error()));
      continue;
    }
    top.settled->first_complete.emplace(key, found);
    frames.pop_back();
  }
  return found;
}

}  // namespace

Result<LocaleGraph> select_output_candidate(const TranslationGraph& graph, std::string_view locale,
                                            const OutputKey& key, InterfaceMemo& memo) {
  auto source_locale = owner_source_locale(graph, key);
  if (!source_locale) return std::unexpected(std::move(source_locale.error()));
  std::optional<I18nDiagnostic> incomplete;
  for (const std::string& candidate : candidate_locales(graph, locale, **source_locale)) {
    LocaleGraph locale_graph{candidate};
    ReferenceStack stack;
    auto checked = check_translation_graph(graph, candidate, key, locale_graph, stack, memo);
    if (checked) return locale_graph;
    if (checked.error().code != kCandidateIncomplete) return std::unexpected(std::move(checked.error()));
    incomplete = std::move(checked.error());
  }
  if (incomplete) return std::unexpected(std::move(*incomplete));
  return std::unexpected(no_complete_graph(key));
}

Result<const CandidateMemo::Locale*> select_output_candidate(const TranslationGraph& graph, std::string_view locale,
                                                             const OutputKey& key, InterfaceMemo& memo,
                                                             CandidateMemo& candidates) {
  auto source_locale = owner_source_locale(graph, key);
  if (!source_locale) return std::unexpected(std::move(source_locale.error()));
  auto found = first_complete_fallback(graph, locale, key, memo, candidates);
  if (!found) return std::unexpected(std::move(found.error()));
  if (*found != nullptr) return *found;
  // The source locale comes last; when it is among the fallbacks it is incomplete already.
  auto complete = check_candidate_locale(graph, **source_locale, key, memo, candidates);
  if (!complete) return std::unexpected(std::move(complete.error()));
  if (*complete) return &candidates.locales.find(**source_locale)->second;
  // No candidate is complete: the failure of the last one tried ends the compile.
  std::optional<I18nDiagnostic> incomplete;
  for (const std::string& candidate : candidate_locales(graph, locale, **source_locale)) {
    const auto settled = candidates.locales.find(candidate);
    if (settled == candidates.locales.end()) continue;
    const auto& failures = settled->second.incomplete;
    if (const auto failure = failures.find(key); failure != failures.end()) incomplete = failure->second;
  }
  if (incomplete) return std::unexpected(std::move(*incomplete));
  return std::unexpected(no_complete_graph(key));
}

}  // namespace translation_graph
