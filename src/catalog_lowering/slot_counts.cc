/*
 * Counts add up along a pattern, while the variants of a select are merged by keeping the smaller
 * count of each name. A walk does not enter the outputs it refers to: it stops at one that has no
 * counts yet, and the loop around it gets that output counted and starts the walk afresh. One loop
 * works through whole outputs on `stack`; the other serves a single pattern or expression and
 * hands each uncounted output to the first. The shared `remembered` map carries a repeated walk
 * past the point where it stopped.
 */
#include "catalog_lowering/slot_counts.h"

#include <algorithm>
#include <functional>
#include <set>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <utility>
#include <variant>

#include "catalog_source/catalog_source.h"
#include "translation_graph/translation_graph.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using catalog_records::OutputKey;
using i18n_common::I18nDiagnostic;
using Counted = std::expected<SlotCounts, I18nDiagnostic>;

// The test subtracts instead of adding, so it cannot wrap itself: with a = max - 1 and b = 2, max
// - a is 1, 2 is greater, and the result is max.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A name new to `total` starts at 0 through operator[], so the first addition stores the count as
// it is.
void add_counts(SlotCounts& total, const SlotCounts& more) {
  for (const auto& [name, count] : more) {
    std::uint64_t& sum = total[name];
    sum = saturating_add(sum, count);
  }
}

// Every name of either map with the smaller count, a missing name counting as 0.
SlotCounts minimum_counts(const SlotCounts& a, const SlotCounts& b) {
  // For {x: 2, y: 1} and {x: 1, z: 3} the result is {x: 1, y: 0, z: 0}: a slot missing from one
  // side is not guaranteed, however often the other side places it.
  SlotCounts result;
  for (const auto& [name, count] : a) {
    const auto other = b.find(name);
    result[name] = other == b.end() ? 0 : std::min(count, other->second);
  }
  // try_emplace leaves the minimums set above untouched and adds only the names that `a` lacks.
  for (const auto& [name, count] : b) result.try_emplace(name, 0);
  return result;
}

I18nDiagnostic graph_omitted(const OutputKey& key) {
  return i18n_common::make_diagnostic(
      "I18N_INTERNAL_GRAPH", fmt::format("linked graph omitted public reference {}",
                                         unicode::debug_quoted(catalog_records::output_key_text(key))));
}

I18nDiagnostic reference_cycle(const OutputKey& key) {
  return i18n_common::make_diagnostic(
      "I18N_REFERENCE_CYCLE", fmt::format("public reference cycle reaches {}",
                                          unicode::debug_quoted(catalog_records::output_key_text(key))));
}

// The outputs map gives an index into `catalogs`. An unknown key and an index past the end both
// give null, which the counting loops turn into an I18N_INTERNAL_GRAPH diagnostic before any walk
// starts.
const catalog_records::CatalogInput* selected_catalog(const OutputKey& key, const SlotCountContext& context) {
  const auto selected = context.outputs.find(key);
  if (selected == context.outputs.end() || selected->second >= context.catalogs.size()) return nullptr;
  return &context.catalogs[selected->second];
}

bool on_stack(const std::vector<OutputKey>& stack, const OutputKey& key) {
  return std::find(stack.begin(), stack.end(), key) != stack.end();
}

// One walk over a pattern of one output's selected definition. A public reference whose counts
// are not known yet stops the walk with `needed` set: the caller counts that output first and
// walks again, so chains of references of any length use no recursion. What the walk met before
// the stop is pure and meets the same diagnostics the second time.
class SlotWalk {
 public:
  using Step = std::expected<std::optional<SlotCounts>, I18nDiagnostic>;

  // `counting` tells whether an output is being counted (on the stack).
  SlotWalk(SlotCountContext& context, const std::function<bool(const OutputKey&)>& counting, const OutputKey& key)
      : context_(context), counting_(counting), key_(key) {}

  // Sums the placeables; text elements add nothing. For an `icon` slot placed once directly and
  // then by a select whose variants place it once and twice, the total is 1 + min(1, 2) = 2.
  Step pattern(const fluent::Pattern& pattern) {
    SlotCounts total;
    for (const fluent::PatternElement& element : pattern.elements) {
      const auto* placeable = std::get_if<fluent::Placeable>(&element);
      if (placeable == nullptr) continue;
      // The pattern's own placeable is unwrapped here, so a slot directly inside it reaches
      // inline_expression as a bare variable. Only a further placeable within it is treated as
      // nested.
      auto counts = expression(*placeable->expression);
      // Passes on both a diagnostic and a stop. A partial total must not leave this method, as it
      // would look like a finished count.
      if (!counts || !*counts) return counts;
      add_counts(total, **counts);
    }
    return total;
  }

  Step expression(const fluent::Expression& expression) {
    const auto* select = std::get_if<fluent::SelectExpression>(&expression);
    if (select == nullptr) return inline_expression(std::get<fluent::InlineExpression>(expression));
    // Tested before the variants, so this diagnostic comes ahead of any problem inside them.
    if (is_slot(select->selector)) {
      return fail_at(select->selector, "I18N_SLOT_SELECTOR", "Slot values cannot be selectors");
    }
    // Empty until the first variant is counted. Starting from an empty map instead would pull
    // every count down to 0, since minimum_counts takes a missing name as 0.
    std::optional<SlotCounts> result;
    for (const fluent::Variant& variant : select->variants) {
      auto counts = pattern(variant.value);
      if (!counts || !*counts) return counts;
      result = result ? minimum_counts(*result, **counts) : std::move(**counts);
    }
    return result ? std::move(*result) : SlotCounts{};
  }

  // Set when a walk ends with nullopt, and read by the loops only in that case. They build a new
  // SlotWalk for each attempt, so no earlier value lingers.
  std::optional<OutputKey> needed;

 private:
  // The type must be exactly "Slot"; a variable with no entry in the parameter types is not a
  // slot.
  bool is_slot(const fluent::InlineExpression& expression) const {
    const auto* variable = std::get_if<fluent::VariableReference>(&expression);
    if (variable == nullptr) return false;
    const auto type = context_.parameter_types.find(variable->id.name.text());
    return type != context_.parameter_types.end() && type->second == "Slot";
  }

  // A diagnostic located in the catalog selected for the walked output, with its identifier.
  Step fail_at_span(std::string_view code, std::string_view message, catalog_source::SourceSpan span) const {
    // The dereference relies on the loops having found a catalog for this key before they started
    // the walk.
    const auto catalog = catalog_source::CatalogText::of(*selected_catalog(key_, context_));
    auto diagnostic = i18n_common::locate_diagnostic(i18n_common::make_diagnostic(code, std::string(message)),
                                                    catalog.path, catalog.source, span.start, span.end);
    i18n_common::set_diagnostic_message_id(diagnostic, key_.message_id);
    return std::unexpected(std::move(diagnostic));
  }

  // A failure to span an expression of the walked output, placed at the output when it has no place.
  Step unspanned(I18nDiagnostic failure) const {
    const auto catalog = catalog_source::CatalogText::of(*selected_catalog(key_, context_));
    return std::unexpected(catalog_source::placed_at_message(std::move(failure), catalog, key_.message_id));
  }

  Step fail_at(const fluent::InlineExpression& expression, std::string_view code, std::string_view message) const {
    auto span = catalog_source::expression_source_span(
        expression, catalog_source::CatalogText::of(*selected_catalog(key_, context_)));
    // If the expression cannot be spanned, the spanning failure is returned in place of the given
    // code and message.
    if (!span) return unspanned(std::move(span.error()));
    return fail_at_span(code, message, *span);
  }

  Step inline_expression(const fluent::InlineExpression& expression) {
    if (is_slot(expression)) {
      return SlotCounts{{std::string(std::get<fluent::VariableReference>(expression).id.name.text()), 1}};
    }
    // A function call contributes no counts of its own. Positional arguments are tested before
    // named ones, which decides the slot reported when there are several.
    if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
      static constexpr std::string_view kMessage = "Slot values cannot be passed to authored Fluent functions";
      for (const fluent::InlineExpression& argument : function->arguments->positional) {
        if (is_slot(argument)) return fail_at(argument, "I18N_SLOT_FUNCTION", kMessage);
      }
      for (const fluent::NamedArgument& argument : function->arguments->named) {
        if (is_slot(argument.value)) return fail_at(argument.value, "I18N_SLOT_FUNCTION", kMessage);
      }
      return SlotCounts{};
    }
    if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
      OutputKey reached{std::string(message->id.name.text()), std::nullopt};
      if (message->attribute) reached.attribute = std::string(message->attribute->name.text());
      // Must come before the lookup and the stop: asking for an output that is still being counted
      // would never let the loop finish.
      if (counting_(reached)) return std::unexpected(reference_cycle(reached));
      // An output without slots comes back as an engaged optional holding an empty map, which
      // keeps it distinct from the nullopt that means a stop.
      if (const auto known = context_.remembered.find(reached); known != context_.remembered.end()) {
        return known->second;
      }
      needed = std::move(reached);
      return std::nullopt;
    }
    // The inner counts include those reached through public references, so wrapping a reference to
    // an output that is sure to place a slot is refused like wrapping the slot itself.
    if (const auto* placeable = std::get_if<fluent::Placeable>(&expression)) {
      auto inner = this->expression(*placeable->expression);
      if (!inner || !*inner) return inner;
      const bool places_slot = std::any_of((*inner)->begin(), (*inner)->end(), [](const auto& c) { return c.second; });
      if (!places_slot) return SlotCounts{};
      auto span = catalog_source::select_source_span(
          *placeable->expression, catalog_source::CatalogText::of(*selected_catalog(key_, context_)));
      if (!span) return unspanned(std::move(span.error()));
      return fail_at_span("I18N_SLOT_NESTED", "Slot values must be direct standalone placeables", *span);
    }
    return SlotCounts{};  // other variables, terms, literals
  }

  // These three are references, so the context, the predicate and the key must outlive the walk.
  SlotCountContext& context_;
  const std::function<bool(const OutputKey&)>& counting_;
  const OutputKey& key_;
};

// Walks `walk_once` again after counting each output it stops at, until it completes.
template <class WalkOnce>
Counted count_with_references(const OutputKey& key, SlotCountContext& context, std::vector<OutputKey>& stack,
                              WalkOnce walk_once) {
  if (selected_catalog(key, context) == nullptr) return std::unexpected(graph_omitted(key));
  // A named std::function, because SlotWalk keeps a reference to it; a lambda passed straight to
  // the constructor would be converted to a temporary that dies at the end of that statement.
  const std::function<bool(const OutputKey&)> counting = [&](const OutputKey& reached) {
    return on_stack(stack, reached);
  };
  // Each further round follows a successful count that left one more output in `remembered`, so
  // the repeated walk gets beyond its last stop. `key` itself is not pushed on `stack` here.
  while (true) {
    SlotWalk walk(context, counting, key);
    auto counts = walk_once(walk);
    if (!counts) return std::unexpected(std::move(counts.error()));
    if (*counts) return std::move(**counts);
    if (auto reached = count_output_slots(*walk.needed, context, stack); !reached) return reached;
  }
}

}  // namespace

// If A refers to B and B to C, the stack grows to A, B, C. C is counted and popped, B is walked
// again and finds C remembered, then A finds B.
Counted count_output_slots(const OutputKey& key, SlotCountContext& context, std::vector<OutputKey>& stack) {
  if (on_stack(stack, key)) return std::unexpected(reference_cycle(key));
  if (const auto known = context.remembered.find(key); known != context.remembered.end()) return known->second;
  // The outputs being counted stand on `stack` above `base`; the top one is walked, and a walk
  // that stops at an output not counted yet puts that output on top.
  const std::size_t base = stack.size();
  std::set<OutputKey> above_base{key};  // the stack above `base`, for quick lookups
  const std::function<bool(const OutputKey&)> counting = [&](const OutputKey& reached) {
    // The set answers for this call's own entries; the linear search covers only those the caller
    // had already put on the stack.
    return above_base.contains(reached) || std::find(stack.begin(), stack.begin() + base, reached) != stack.begin() + base;
  };
  stack.push_back(key);
  while (stack.size() > base) {
    // A copy, since the push below may reallocate the stack while the walk still refers to its
    // key.
    const OutputKey current = stack.back();
    const auto* catalog = selected_catalog(current, context);
    const fluent::Pattern* pattern =
        catalog && catalog->parsed ? translation_graph::output_pattern(*catalog->parsed, current) : nullptr;
    // A missing catalog, an unparsed one and one without this output all end here.
    if (pattern == nullptr) return std::unexpected(graph_omitted(current));
    SlotWalk walk(context, counting, current);
    auto counts = walk.pattern(*pattern);
    // On failure the entries above `base` stay on `stack`.
    if (!counts) return std::unexpected(std::move(counts.error()));
    if (!*counts) {
      // Inserted before the push, which moves the key away. A walk never asks for an output
      // already on the stack, so set and stack hold the same keys without duplicates.
      above_base.insert(*walk.needed);
      stack.push_back(std::move(*walk.needed));
      continue;
    }
    // Stored before the pop, so the output below finds these counts when it is walked again.
    context.remembered.emplace(current, std::move(**counts));
    above_base.erase(current);
    stack.pop_back();
  }
  // `key` was the lowest entry above `base`, so the loop ends just after its counts are stored.
  return context.remembered.at(key);
}

// The pattern is walked as given, while `key` supplies the catalog and message id for diagnostics.
Counted count_pattern_slots(const fluent::Pattern& pattern, const OutputKey& key, SlotCountContext& context,
                            std::vector<OutputKey>& stack) {
  return count_with_references(key, context, stack, [&](SlotWalk& walk) { return walk.pattern(pattern); });
}

Counted count_expression_slots(const fluent::Expression& expression, const OutputKey& key, SlotCountContext& context,
                               std::vector<OutputKey>& stack) {
  return count_with_references(key, context, stack, [&](SlotWalk& walk) { return walk.expression(expression); });
}

}  // namespace catalog_lowering
