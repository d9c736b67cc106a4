#pragma once
// Lookups over the catalogs of a compile that the graph, the interfaces and the candidates share.
#include <cstddef>
#include <optional>
#include <ranges>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "translation_graph/translation_graph.h"
#include "unicode/debug_escape.h"

namespace translation_graph {

// The failure after which the next candidate locale is tried.
inline constexpr std::string_view kCandidateIncomplete = "I18N_CANDIDATE_INCOMPLETE";

const fluent::Message* find_message(const ParsedCatalog& catalog, std::string_view message_id);
const fluent::Term* find_term(const ParsedCatalog& catalog, std::string_view term_id);

// Among the catalogs at `indexes` (ascending) that `qualifies` accepts, the one with the greatest
// precedence (signed), then layer, then path (byte-wise); the later one on a full tie.
template <class Indexes, class Qualifies>
std::optional<std::size_t> greatest_catalog(std::span<const CatalogInput> catalogs, const Indexes& indexes,
                                            Qualifies qualifies) {
  std::optional<std::size_t> best;
  for (const std::size_t index : indexes) {
    const CatalogInput& candidate = catalogs[index];
    if (!qualifies(candidate)) continue;
    if (best) {
      const CatalogInput& held = catalogs[*best];
      if (std::tie(candidate.precedence, candidate.layer, candidate.path) <
          std::tie(held.precedence, held.layer, held.path)) {
        continue;
      }
    }
    best = index;
  }
  return best;
}

// The same among all the catalogs.
template <class Qualifies>
std::optional<std::size_t> greatest_catalog(std::span<const CatalogInput> catalogs, Qualifies qualifies) {
  return greatest_catalog(catalogs, std::views::iota(std::size_t{0}, catalogs.size()), qualifies);
}

inline std::string_view source_of(const CatalogInput& catalog) {
  return catalog.source ? std::string_view(*catalog.source) : std::string_view();
}

// The span of the first reference to the variable in the message's value, then in each of its
// attributes; the message identifier's span when no pattern uses it.
IdentifierSpan first_variable_reference(const fluent::Message& message, std::string_view name);

// A diagnostic placed at the message (or "-" and term) identifier in the catalog.
I18nDiagnostic diagnostic_at_message(std::string_view code, std::string message, const CatalogInput& catalog,
                                     std::string_view identifier);

// I18N_UNSUPPORTED_TERM_VARIABLE, placed at the referring message.
I18nDiagnostic unsupported_term_variable(const CatalogInput& catalog, std::string_view term,
                                         std::string_view message);

// The reference stack as one walk uses it: the caller's entries, and an index of the entries the
// walk pushes, so a long chain of references is not scanned again at every step.
class WalkStack {
 public:
  explicit WalkStack(ReferenceStack& stack) : stack_(stack), inherited_(stack.size()) {}

  bool contains(const ReferenceKey& key) const {
    return pushed_.contains(key) || reference_stack_contains(std::span(stack_).first(inherited_), key);
  }
  void push(ReferenceKey key) {
    pushed_.insert(key);
    stack_.push_back(std::move(key));
  }
  ReferenceKey pop() {
    ReferenceKey key = std::move(stack_.back());
    stack_.pop_back();
    pushed_.erase(key);
    return key;
  }

 private:
  ReferenceStack& stack_;
  std::size_t inherited_;
  std::set<ReferenceKey> pushed_;
};

inline std::string quoted(std::string_view text) { return unicode::debug_quoted(text); }

}  // namespace translation_graph
