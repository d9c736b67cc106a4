#include "catalog_lowering/slot_counts.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <utility>
#include <variant>

#include "catalog_source/catalog_source.h"
#include "translation_graph/catalog_lookup.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using nelvo_catalog_compiler::OutputKey;
using nelvo_i18n::I18nDiagnostic;
using Counted = std::expected<SlotCounts, I18nDiagnostic>;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

void add_counts(SlotCounts& total, const SlotCounts& more) {
  for (const auto& [name, count] : more) {
    std::uint64_t& sum = total[name];
    sum = saturating_add(sum, count);
  }
}

// Every name of either map with the smaller count, a missing name counting as 0.
SlotCounts minimum_counts(const SlotCounts& a, const SlotCounts& b) {
  SlotCounts result;
  for (const auto& [name, count] : a) {
    const auto other = b.find(name);
    result[name] = other == b.end() ? 0 : std::min(count, other->second);
  }
  for (const auto& [name, count] : b) result.try_emplace(name, 0);
  return result;
}

bool is_slot(const fluent::InlineExpression& expression, const SlotCountContext& context) {
  const auto* variable = std::get_if<fluent::VariableReference>(&expression);
  if (variable == nullptr) return false;
  const auto type = context.parameter_types.find(variable->id.name.text());
  return type != context.parameter_types.end() && type->second == "Slot";
}

I18nDiagnostic graph_omitted(const OutputKey& key) {
  return nelvo_i18n::make_diagnostic(
      "I18N_INTERNAL_GRAPH", fmt::format("linked graph omitted public reference {}",
                                         unicode::debug_quoted(nelvo_catalog_compiler::output_key_text(key))));
}

// A diagnostic located in the catalog selected for `key`, with `key`'s identifier.
std::expected<I18nDiagnostic, I18nDiagnostic> located(std::string_view code, std::string_view message,
                                                      const OutputKey& key, const SlotCountContext& context,
                                                      std::uint64_t start, std::uint64_t end) {
  const auto selected = context.outputs.find(key);
  if (selected == context.outputs.end() || selected->second >= context.catalogs.size()) {
    return std::unexpected(graph_omitted(key));
  }
  const auto catalog = catalog_source::CatalogText::of(context.catalogs[selected->second]);
  auto diagnostic = nelvo_i18n::locate_diagnostic(nelvo_i18n::make_diagnostic(code, std::string(message)),
                                                  catalog.path, catalog.source, start, end);
  nelvo_i18n::set_diagnostic_message_id(diagnostic, key.message_id);
  return diagnostic;
}

const nelvo_catalog_compiler::CatalogInput* selected_catalog(const OutputKey& key, const SlotCountContext& context) {
  const auto selected = context.outputs.find(key);
  if (selected == context.outputs.end() || selected->second >= context.catalogs.size()) return nullptr;
  return &context.catalogs[selected->second];
}

// Fails with `code` and `message` at the span of `expression` in `key`'s catalog.
Counted fail_at_expression(std::string_view code, std::string_view message, const fluent::InlineExpression& expression,
                           const OutputKey& key, const SlotCountContext& context) {
  const auto* catalog = selected_catalog(key, context);
  if (catalog == nullptr) return std::unexpected(graph_omitted(key));
  auto span = catalog_source::expression_source_span(expression, catalog_source::CatalogText::of(*catalog));
  if (!span) return std::unexpected(std::move(span.error()));
  auto diagnostic = located(code, message, key, context, span->start, span->end);
  return std::unexpected(diagnostic ? std::move(*diagnostic) : std::move(diagnostic.error()));
}

Counted count_inline_slots(const fluent::InlineExpression& expression, const OutputKey& key, SlotCountContext& context,
                           std::vector<OutputKey>& stack) {
  if (is_slot(expression, context)) {
    return SlotCounts{{std::string(std::get<fluent::VariableReference>(expression).id.name.text()), 1}};
  }
  if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
    const fluent::CallArguments& arguments = *function->arguments;
    for (const fluent::InlineExpression& argument : arguments.positional) {
      if (!is_slot(argument, context)) continue;
      return fail_at_expression("I18N_SLOT_FUNCTION", "Slot values cannot be passed to authored Fluent functions",
                                argument, key, context);
    }
    for (const fluent::NamedArgument& argument : arguments.named) {
      if (!is_slot(argument.value, context)) continue;
      return fail_at_expression("I18N_SLOT_FUNCTION", "Slot values cannot be passed to authored Fluent functions",
                                argument.value, key, context);
    }
    return SlotCounts{};
  }
  if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
    OutputKey reached{std::string(message->id.name.text()), std::nullopt};
    if (message->attribute) reached.attribute = std::string(message->attribute->name.text());
    return count_output_slots(reached, context, stack);
  }
  if (const auto* placeable = std::get_if<fluent::Placeable>(&expression)) {
    auto inner = count_expression_slots(*placeable->expression, key, context, stack);
    if (!inner) return inner;
    const bool places_slot = std::any_of(inner->begin(), inner->end(), [](const auto& c) { return c.second != 0; });
    if (!places_slot) return SlotCounts{};
    const auto* catalog = selected_catalog(key, context);
    if (catalog == nullptr) return std::unexpected(graph_omitted(key));
    auto span = catalog_source::select_source_span(*placeable->expression, catalog_source::CatalogText::of(*catalog));
    if (!span) return std::unexpected(std::move(span.error()));
    auto diagnostic =
        located("I18N_SLOT_NESTED", "Slot values must be direct standalone placeables", key, context, span->start,
                span->end);
    return std::unexpected(diagnostic ? std::move(*diagnostic) : std::move(diagnostic.error()));
  }
  return SlotCounts{};  // other variables, terms, literals
}

}  // namespace

Counted count_output_slots(const OutputKey& key, SlotCountContext& context, std::vector<OutputKey>& stack) {
  if (std::find(stack.begin(), stack.end(), key) != stack.end()) {
    return std::unexpected(nelvo_i18n::make_diagnostic(
        "I18N_REFERENCE_CYCLE", fmt::format("public reference cycle reaches {}",
                                            unicode::debug_quoted(nelvo_catalog_compiler::output_key_text(key)))));
  }
  if (const auto found = context.remembered.find(key); found != context.remembered.end()) return found->second;
  const auto* catalog = selected_catalog(key, context);
  const fluent::Pattern* pattern = catalog && catalog->parsed ? translation_graph::output_pattern(*catalog->parsed, key) : nullptr;
  if (pattern == nullptr) return std::unexpected(graph_omitted(key));
  stack.push_back(key);
  auto counts = count_pattern_slots(*pattern, key, context, stack);
  if (!counts) return counts;
  stack.pop_back();
  context.remembered.emplace(key, *counts);
  return counts;
}

Counted count_pattern_slots(const fluent::Pattern& pattern, const OutputKey& key, SlotCountContext& context,
                            std::vector<OutputKey>& stack) {
  SlotCounts total;
  for (const fluent::PatternElement& element : pattern.elements) {
    const auto* placeable = std::get_if<fluent::Placeable>(&element);
    if (placeable == nullptr) continue;
    auto counts = count_expression_slots(*placeable->expression, key, context, stack);
    if (!counts) return counts;
    add_counts(total, *counts);
  }
  return total;
}

Counted count_expression_slots(const fluent::Expression& expression, const OutputKey& key, SlotCountContext& context,
                               std::vector<OutputKey>& stack) {
  const auto* select = std::get_if<fluent::SelectExpression>(&expression);
  if (select == nullptr) return count_inline_slots(std::get<fluent::InlineExpression>(expression), key, context, stack);
  if (is_slot(select->selector, context)) {
    return fail_at_expression("I18N_SLOT_SELECTOR", "Slot values cannot be selectors", select->selector, key, context);
  }
  std::optional<SlotCounts> result;
  for (const fluent::Variant& variant : select->variants) {
    auto counts = count_pattern_slots(variant.value, key, context, stack);
    if (!counts) return counts;
    result = result ? minimum_counts(*result, *counts) : std::move(*counts);
  }
  return result ? std::move(*result) : SlotCounts{};
}

}  // namespace catalog_lowering
