#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "catalog_source/catalog_source.h"
#include "translation_graph/catalog_lookup.h"

namespace translation_graph {
namespace {

using catalog_records::output_key_text;
using i18n_common::make_diagnostic;

// An output or term of the candidate whose references are being followed. Terms are looked up in
// `catalog`, and their diagnostics placed at `message_id` there.
struct Frame {
  std::size_t catalog = 0;
  std::string message_id;
  std::vector<OutputKey> messages;
  std::vector<std::string> terms;
  std::size_t next = 0;  // over `messages`, then `terms`
};

// The check as a loop over explicit frames, so a long chain of references cannot exhaust the
// native stack. Each frame's key is on the reference stack while the frame is open.
class CandidateWalk {
 public:
  // A walk of its own: what it reaches goes into `locale_graph`.
  CandidateWalk(const TranslationGraph& graph, std::string_view locale, LocaleGraph& locale_graph,
                ReferenceStack& stack, InterfaceMemo& memo)
      : graph_(graph), locale_(locale), locale_graph_(&locale_graph), stack_(stack), memo_(memo), known_(nullptr) {}
  // A walk in a locale that earlier walks settled parts of: a definition known to be complete is
  // not walked again, and one known to be incomplete fails at once as it did then. Each
  // definition whose frame closes is complete, whatever walk reaches it later, and is settled
  // there at once with its references; one reached again in this walk is then either settled or
  // open on the stack, so the walk keeps no table of its own.
  CandidateWalk(const TranslationGraph& graph, std::string_view locale, ReferenceStack& stack, InterfaceMemo& memo,
                CandidateMemo::Locale& known)
      : graph_(graph), locale_(locale), locale_graph_(nullptr), stack_(stack), memo_(memo), known_(&known) {}

  // True when a frame was opened for the key, false when it was checked before.
  Result<bool> enter_output(const OutputKey& key) {
    if (stack_.contains(key)) {
      return std::unexpected(make_diagnostic(
          "I18N_REFERENCE_CYCLE", fmt::format("public reference cycle reaches {}", quoted(output_key_text(key)))));
    }
    if (locale_graph_ != nullptr && locale_graph_->outputs.contains(key)) return false;
    if (auto known = known_status(key)) return *known;
    const auto defining = catalogs_defining(graph_, key.message_id, memo_);
    auto selected = greatest_catalog(graph_.catalogs, defining, [&](const CatalogInput& catalog) {
      return catalog.locale == locale_ && output_pattern(*catalog.parsed, key) != nullptr;
    });
    if (!selected) {
      return std::unexpected(make_diagnostic(
          kCandidateIncomplete, fmt::format("locale {} is missing {}", locale_, quoted(output_key_text(key)))));
    }
    stack_.push(key);
    const CatalogInput& catalog = graph_.catalogs[*selected];
    const fluent::Pattern& pattern = *output_pattern(*catalog.parsed, key);
    ReferenceStack inference_stack;
    auto interface = infer_source_interface(graph_, key, inference_stack, memo_);
    if (!interface) return std::unexpected(std::move(interface.error()));
    PatternReferences found = collect_pattern_references(pattern);
    for (const std::string& name : found.variables) {
      if ((*interface)->contains(name)) continue;
      const IdentifierSpan span =
          find_variable_span(pattern, name).value_or(definition_span(*catalog.parsed, key));
      I18nDiagnostic added = i18n_common::locate_diagnostic(
          make_diagnostic("I18N_TRANSLATION_VARIABLE_ADDED",
                          fmt::format("translation of {} introduces undeclared variable ${}",
                                      quoted(output_key_text(key)), name)),
          catalog.path, source_of(catalog), span.start, span.end);
      i18n_common::set_diagnostic_message_id(added, key.message_id);
      return std::unexpected(std::move(added));
    }
    if (locale_graph_ != nullptr) locale_graph_->outputs.emplace(key, *selected);
    frames_.push_back({*selected, key.message_id, std::move(found.messages), std::move(found.terms)});
    return true;
  }

  Result<bool> enter_term(std::size_t catalog_index, std::string_view term_id, std::string_view message_id) {
    TermKey key{catalog_index, std::string(term_id)};
    if (stack_.contains(key)) {
      return std::unexpected(
          make_diagnostic("I18N_REFERENCE_CYCLE", fmt::format("message/term reference cycle reaches -{}", term_id)));
    }
    if (locale_graph_ != nullptr && locale_graph_->terms.contains(key)) return false;
    if (auto known = known_status(key)) return *known;
    const CatalogInput& catalog = graph_.catalogs[catalog_index];
    const fluent::Term* term = find_term(*catalog.parsed, term_id);
    if (term == nullptr) {
      return std::unexpected(make_diagnostic(
          kCandidateIncomplete,
          fmt::format("locale {} layer {} is missing private term -{}", locale_, catalog.layer, term_id)));
    }
    PatternReferences found = collect_pattern_references(term->value);
    if (!found.variables.empty()) return std::unexpected(unsupported_term_variable(catalog, term_id, message_id));
    stack_.push(key);
    if (locale_graph_ != nullptr) locale_graph_->terms.insert(std::move(key));
    frames_.push_back({catalog_index, std::string(message_id), std::move(found.messages), std::move(found.terms)});
    return true;
  }

  // Follows the references of the open frames until all are closed.
  std::expected<void, I18nDiagnostic> run() {
    while (!frames_.empty()) {
      Frame& top = frames_.back();
      Result<bool> entered = false;
      if (top.next < top.messages.size()) {
        entered = enter_output(top.messages[top.next++]);
      } else if (top.next < top.messages.size() + top.terms.size()) {
        entered = enter_term(top.catalog, top.terms[top.next++ - top.messages.size()], top.message_id);
      } else {
        ReferenceKey closed = stack_.pop();
        if (known_ != nullptr) settle(std::move(closed), top);
        frames_.pop_back();
      }
      if (!entered) return std::unexpected(std::move(entered.error()));
    }
    return {};
  }

 private:
  // Placed straight into the locale's tables rather than gathered and copied there after the
  // walk: with a closure of tens of thousands of definitions, that list and its copy were each
  // many megabytes written to fresh memory.
  void settle(ReferenceKey key, Frame& frame) {
    if (const auto* output = std::get_if<OutputKey>(&key)) {
      known_->complete.outputs.emplace(*output, frame.catalog);
    } else {
      known_->complete.terms.insert(std::get<TermKey>(key));
    }
    std::vector<ReferenceKey>& list = known_->reference_list;
    const std::size_t start = list.size();
    for (OutputKey& message : frame.messages) list.emplace_back(std::move(message));
    for (std::string& term : frame.terms) list.emplace_back(TermKey{frame.catalog, std::move(term)});
    known_->references.emplace(std::move(key), std::pair(start, list.size() - start));
  }

  // Whether an earlier walk settled the definition: skipped when complete, its failure again when
  // not. Nothing when no earlier walk reached it.
  std::optional<Result<bool>> known_status(const OutputKey& key) const {
    if (known_ == nullptr) return std::nullopt;
    if (known_->complete.outputs.contains(key)) return Result<bool>(false);
    return failed_before(key);
  }
  std::optional<Result<bool>> known_status(const TermKey& key) const {
    if (known_ == nullptr) return std::nullopt;
    if (known_->complete.terms.contains(key)) return Result<bool>(false);
    return failed_before(key);
  }
  std::optional<Result<bool>> failed_before(const ReferenceKey& key) const {
    const auto missing = known_->incomplete.find(key);
    if (missing == known_->incomplete.end()) return std::nullopt;
    return Result<bool>(std::unexpected(missing->second));
  }

  const TranslationGraph& graph_;
  std::string_view locale_;
  LocaleGraph* locale_graph_;  // null when the walk settles into `known_`
  WalkStack stack_;
  InterfaceMemo& memo_;
  CandidateMemo::Locale* known_;
  std::deque<Frame> frames_;  // a deque: opening a frame leaves references to the others valid
};

std::expected<void, I18nDiagnostic> finish(CandidateWalk& walk, Result<bool> entered) {
  if (!entered) return std::unexpected(std::move(entered.error()));
  return walk.run();
}

}  // namespace

std::expected<void, I18nDiagnostic> check_translation_graph(const TranslationGraph& graph, std::string_view locale,
                                                            const OutputKey& key, LocaleGraph& locale_graph,
                                                            ReferenceStack& stack, InterfaceMemo& memo) {
  CandidateWalk walk(graph, locale, locale_graph, stack, memo);
  return finish(walk, walk.enter_output(key));
}

std::expected<void, I18nDiagnostic> check_translation_term(const TranslationGraph& graph, std::string_view locale,
                                                           std::size_t catalog, std::string_view term,
                                                           LocaleGraph& locale_graph, ReferenceStack& stack,
                                                           std::string_view message, InterfaceMemo& memo) {
  CandidateWalk walk(graph, locale, locale_graph, stack, memo);
  return finish(walk, walk.enter_term(catalog, term, message));
}

std::vector<const SelectedOutputs::value_type*> outputs_in_key_order(const SelectedOutputs& outputs) {
  std::vector<const SelectedOutputs::value_type*> ordered;
  ordered.reserve(outputs.size());
  for (const auto& entry : outputs) ordered.push_back(&entry);
  std::sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return ordered;
}

std::span<const ReferenceKey> CandidateMemo::Locale::references_of(const ReferenceKey& key) const {
  const auto found = references.find(key);
  if (found == references.end()) return {};
  return std::span(reference_list).subspan(found->second.first, found->second.second);
}

Result<bool> check_candidate_locale(const TranslationGraph& graph, std::string_view locale, const OutputKey& key,
                                    InterfaceMemo& memo, CandidateMemo& candidates) {
  auto known = candidates.locales.find(locale);
  if (known == candidates.locales.end()) {
    CandidateMemo::Locale fresh{{std::string(locale), SelectedOutputs(candidates.nodes)},
                                ReferenceTable<std::pair<std::size_t, std::size_t>>(candidates.nodes)};
    known = candidates.locales.emplace(std::string(locale), std::move(fresh)).first;
  }
  CandidateMemo::Locale& settled = known->second;
  if (settled.complete.outputs.contains(key)) return true;
  if (settled.incomplete.contains(key)) return false;
  ReferenceStack stack;
  CandidateWalk walk(graph, locale, stack, memo, settled);
  auto checked = finish(walk, walk.enter_output(key));
  if (!checked && checked.error().code != kCandidateIncomplete) return std::unexpected(std::move(checked.error()));
  if (checked) return true;
  // A definition was missing: the ones still open lack it the same way.
  for (const ReferenceKey& entry : stack) settled.incomplete.emplace(entry, checked.error());
  settled.incomplete.emplace(key, std::move(checked.error()));
  return false;
}

}  // namespace translation_graph
