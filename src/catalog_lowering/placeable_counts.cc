#include "catalog_lowering/placeable_counts.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <variant>

#include "fluent/bundle.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using catalog_records::OutputKey;
using i18n_common::I18nDiagnostic;
using translation_graph::ReferenceKey;
using translation_graph::TermKey;

constexpr std::size_t kPast = fluent::kMaxPlaceables + 1;  // every count past the limit

std::size_t add(std::size_t a, std::size_t b) { return std::min(a + b, kPast); }

// A definition whose placeables are counted: the pattern and the catalog its terms come from.
struct Definition {
  const fluent::Pattern* pattern = nullptr;
  std::size_t catalog = 0;
};

I18nDiagnostic omitted(const ReferenceKey& key) {
  if (const auto* output = std::get_if<OutputKey>(&key)) {
    return i18n_common::make_diagnostic(
        "I18N_INTERNAL_GRAPH", fmt::format("linked graph omitted public reference {}",
                                           unicode::debug_quoted(catalog_records::output_key_text(*output))));
  }
  return i18n_common::make_diagnostic(
      "I18N_INTERNAL_GRAPH", fmt::format("linked graph omitted private term -{}", std::get<TermKey>(key).term));
}

class PlaceableCount {
 public:
  PlaceableCount(const translation_graph::LocaleGraph& closure,
                 const std::vector<catalog_records::CatalogInput>& catalogs,
                 translation_graph::ReferenceTable<std::size_t>& known)
      : closure_(closure), catalogs_(catalogs), known_(known) {}

  std::expected<std::size_t, I18nDiagnostic> count(const ReferenceKey& key) {
    // References are followed on an explicit stack: a definition is counted once all it
    // references are, so a chain of any length needs no recursion.
    std::vector<ReferenceKey> pending = {key};
    std::set<ReferenceKey> entered;  // the definitions whose references were pushed
    while (!pending.empty()) {
      if (known_.contains(pending.back())) {
        pending.pop_back();
        continue;
      }
      auto definition = definition_of(pending.back());
      if (!definition) return std::unexpected(std::move(definition.error()));
      if (past_limit_alone(*definition->pattern)) {
        // Its own placeables are past the limit, whatever its references add: they are not
        // followed, and are counted when another definition needs them.
        known_.emplace(std::move(pending.back()), kPast);
        pending.pop_back();
        continue;
      }
      const std::size_t before = pending.size();
      // A definition entered before and met again still pending is on a cycle, which the
      // candidate check refuses first; it is counted with what is known.
      if (!entered.contains(pending.back())) {
        push_unknown_references(*definition, pending);
        if (pending.size() > before) {
          entered.insert(pending[before - 1]);
          continue;
        }
      }
      ReferenceKey top = std::move(pending.back());
      pending.pop_back();
      const std::size_t placed = pattern(*definition->pattern, definition->catalog);
      known_.emplace(std::move(top), placed);
    }
    return known_.at(key);
  }

 private:
  std::expected<Definition, I18nDiagnostic> definition_of(const ReferenceKey& key) const {
    if (const auto* output = std::get_if<OutputKey>(&key)) {
      const auto selected = closure_.outputs.find(*output);
      const fluent::Pattern* found = selected == closure_.outputs.end() || selected->second >= catalogs_.size()
                                         ? nullptr
                                         : translation_graph::output_pattern(*catalogs_[selected->second].parsed, *output);
      if (found == nullptr) return std::unexpected(omitted(key));
      return Definition{found, selected->second};
    }
    const TermKey& term = std::get<TermKey>(key);
    if (term.catalog >= catalogs_.size()) return std::unexpected(omitted(key));
    const auto found = catalogs_[term.catalog].parsed->terms.find(term.term);
    if (found == catalogs_[term.catalog].parsed->terms.end()) return std::unexpected(omitted(key));
    return Definition{&found->second.value, term.catalog};
  }

  void push_unknown_references(const Definition& definition, std::vector<ReferenceKey>& pending) const {
    translation_graph::PatternReferences found = translation_graph::collect_pattern_references(*definition.pattern);
    for (OutputKey& output : found.messages) {
      if (!known_.contains(output)) pending.emplace_back(std::move(output));
    }
    for (std::string& term : found.terms) {
      TermKey key{definition.catalog, std::move(term)};
      if (!known_.contains(key)) pending.emplace_back(std::move(key));
    }
  }

  // Each placeable of a pattern counts at least itself.
  static bool past_limit_alone(const fluent::Pattern& pattern) {
    std::size_t total = literal_placeables(pattern);
    for (const fluent::PatternElement& element : pattern.elements) {
      if (std::holds_alternative<fluent::Placeable>(element) && ++total >= kPast) return true;
    }
    return total >= kPast;
  }

  // What resolving a reference adds: the placeables of the pattern it writes (none when the
  // definition is still being counted, on a cycle).
  std::size_t referenced(const ReferenceKey& key) const {
    const auto found = known_.find(key);
    return found == known_.end() ? 0 : found->second;
  }

  // Placeables along a pattern add up, with those its lowering adds.
  std::size_t pattern(const fluent::Pattern& pattern, std::size_t catalog) const {
    std::size_t total = literal_placeables(pattern);
    for (const fluent::PatternElement& element : pattern.elements) {
      if (const auto* placeable = std::get_if<fluent::Placeable>(&element)) {
        total = add(total, placeable_expression(*placeable->expression, catalog));
      }
    }
    return total;
  }

  // A placeable counts itself; a select expression then its selector and the variant with the
  // most placeables, since any variant may be the one chosen.
  std::size_t placeable_expression(const fluent::Expression& expression, std::size_t catalog) const {
    if (const auto* select = std::get_if<fluent::SelectExpression>(&expression)) {
      std::size_t most = 0;
      for (const fluent::Variant& variant : select->variants) most = std::max(most, pattern(variant.value, catalog));
      return add(add(1, inline_expression(select->selector, catalog)), most);
    }
    return add(1, inline_expression(std::get<fluent::InlineExpression>(expression), catalog));
  }

  std::size_t inline_expression(const fluent::InlineExpression& expression, std::size_t catalog) const {
    if (const auto* nested = std::get_if<fluent::Placeable>(&expression)) {
      return placeable_expression(*nested->expression, catalog);
    }
    if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
      OutputKey key{std::string(message->id.name.text()), std::nullopt};
      if (message->attribute) key.attribute = std::string(message->attribute->name.text());
      return referenced(key);
    }
    if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
      std::size_t total = referenced(TermKey{catalog, std::string(term->id.name.text())});
      if (term->arguments) total = add(total, arguments(**term->arguments, catalog));
      return total;
    }
    if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
      return arguments(*function->arguments, catalog);
    }
    return 0;  // literals and variables
  }

  std::size_t arguments(const fluent::CallArguments& call, std::size_t catalog) const {
    std::size_t total = 0;
    for (const auto& positional : call.positional) total = add(total, inline_expression(positional, catalog));
    for (const auto& named : call.named) total = add(total, inline_expression(named.value, catalog));
    return total;
  }

  const translation_graph::LocaleGraph& closure_;
  const std::vector<catalog_records::CatalogInput>& catalogs_;
  translation_graph::ReferenceTable<std::size_t>& known_;
};

}  // namespace

std::expected<std::size_t, I18nDiagnostic> count_output_placeables(
    const OutputKey& key, const translation_graph::LocaleGraph& closure,
    const std::vector<catalog_records::CatalogInput>& catalogs, RememberedPlaceableCounts& remembered) {
  auto known = remembered.find(closure.locale);
  if (known == remembered.end()) known = remembered.emplace(closure.locale, translation_graph::ReferenceTable<std::size_t>{}).first;
  return PlaceableCount(closure, catalogs, known->second).count(key);
}

}  // namespace catalog_lowering
