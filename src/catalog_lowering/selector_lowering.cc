#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <set>
#include <utility>
#include <variant>

#include "catalog_lowering/lowering_support.h"
#include "catalog_lowering/pattern_lowering.h"
#include "hash_index/hash_index.h"
#include "i18n_common/sha256.h"
#include "i18n_common/text_checks.h"
#include "keyed_hash/keyed_hash.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using detail::located_diagnostic;
using i18n_common::I18nDiagnostic;

// The identifier keys a numeric selector may use, whatever the locale's plural rules.
constexpr std::array<std::string_view, 6> kPluralCategories = {"zero", "one", "two", "few", "many", "other"};

enum class SelectorMode { cardinal, ordinal };

struct Selector {
  std::string_view variable;
  SelectorMode mode;
};

catalog_source::SourceSpan span_of(const fluent::SourceSlice& slice) { return {slice.start(), slice.end()}; }

std::expected<void, I18nDiagnostic> check_unique_identifier_keys(const std::vector<fluent::Variant>& variants,
                                                                 const LoweringContext& context) {
  std::set<std::string_view> seen;
  for (const fluent::Variant& variant : variants) {
    const auto* key = std::get_if<fluent::Identifier>(&variant.key);
    if (key == nullptr || seen.insert(key->name.text()).second) continue;
    return std::unexpected(located_diagnostic(
        "I18N_SELECTOR_VARIANT_DUPLICATE",
        fmt::format("selector variant {} is declared more than once", unicode::debug_quoted(key->name.text())),
        context, span_of(key->name)));
  }
  return {};
}

std::expected<Selector, I18nDiagnostic> classify_selector(const fluent::InlineExpression& selector,
                                                          catalog_source::SourceSpan span,
                                                          const LoweringContext& context) {
  if (const auto* variable = std::get_if<fluent::VariableReference>(&selector)) {
    return Selector{variable->id.name.text(), SelectorMode::cardinal};
  }
  const auto* function = std::get_if<fluent::FunctionReference>(&selector);
  if (function == nullptr || function->id.name.text() != "NUMBER") {
    return std::unexpected(located_diagnostic(
        "I18N_SELECTOR_UNSUPPORTED", "selector must be a numeric variable or NUMBER($value, type: \"ordinal\")",
        context, span));
  }
  const fluent::CallArguments& arguments = *function->arguments;
  const auto* operand = arguments.positional.size() == 1
                            ? std::get_if<fluent::VariableReference>(&arguments.positional.front())
                            : nullptr;
  if (operand == nullptr) {
    return std::unexpected(
        located_diagnostic("I18N_ORDINAL_SELECTOR", "ordinal selector requires exactly one variable", context, span));
  }
  const auto* option = arguments.named.size() == 1 && arguments.named.front().name.name.text() == "type"
                           ? std::get_if<fluent::StringLiteral>(&arguments.named.front().value)
                           : nullptr;
  if (option == nullptr || option->value.text() != "ordinal") {
    return std::unexpected(located_diagnostic("I18N_SELECTOR_UNSUPPORTED",
                                              "NUMBER selector must use the literal option type: \"ordinal\"",
                                              context, span));
  }
  return Selector{operand->id.name.text(), SelectorMode::ordinal};
}

// The variant of the `number`th number-literal key, counting from 0.
const fluent::Variant& number_key_variant(const std::vector<fluent::Variant>& variants, std::size_t number) {
  for (const fluent::Variant& variant : variants) {
    if (!std::holds_alternative<fluent::NumberLiteral>(variant.key)) continue;
    if (number-- == 0) return variant;
  }
  return variants.back();  // not reached: `number` counts keys found in `variants`
}

// Appends `, exact: "`, each number key as its canonical value, ":" and its variant name, joined
// with ",", and `"`; nothing when there is no number key. The values and names are written
// straight into the call rather than kept in strings of their own, and the variants' runtime keys
// are copied from there: a selector may have tens of thousands of them.
std::expected<ExactMapping, I18nDiagnostic> append_exact_mapping(std::string& text,
                                                                 const std::vector<fluent::Variant>& variants,
                                                                 const LoweringContext& context) {
  const std::size_t mark = text.size();
  text.append(", exact: \"");
  ExactMapping mapping;
  std::vector<std::uint64_t> hashes;
  mapping.reserve(variants.size());  // made once, not moved at every doubling
  hashes.reserve(variants.size());
  const fluent::NumberLiteral* not_canonical = nullptr;
  for (const fluent::Variant& variant : variants) {
    const auto* key = std::get_if<fluent::NumberLiteral>(&variant.key);
    if (key == nullptr) continue;
    const auto canonical = i18n_common::parse_exact_decimal(key->value.text());
    if (!canonical) {
      not_canonical = key;  // reported after any repeat before it
      break;
    }
    if (!mapping.empty()) text.push_back(',');
    mapping.push_back({text.size(), static_cast<std::uint32_t>(canonical->size())});
    text.append(*canonical).push_back(':');
    append_exact_variant_name(text, *canonical);
    hashes.push_back(keyed_hash::hash_text(*canonical));
  }
  // Repeats are looked for once the values are written, so that the loop can ask for a value's
  // slot some values ahead: the index of tens of thousands of values is larger than the cache.
  constexpr std::size_t kSlotsAhead = 16;
  hash_index::HashIndex seen(mapping.size());
  const auto value_of = [&](std::size_t at) {
    return std::string_view(text).substr(mapping[at].start, mapping[at].size);
  };
  for (std::size_t at = 0; at < mapping.size(); ++at) {
    if (at + kSlotsAhead < hashes.size()) seen.prefetch(hashes[at + kSlotsAhead]);
    const auto same = [&](std::uint32_t earlier) { return value_of(earlier) == value_of(at); };
    if (seen.try_insert(hashes[at], static_cast<std::uint32_t>(at), same).second) continue;
    const auto& key = std::get<fluent::NumberLiteral>(number_key_variant(variants, at).key);
    return std::unexpected(located_diagnostic(
        "I18N_EXACT_SELECTOR_DUPLICATE",
        fmt::format("exact selector value {} is declared more than once", unicode::debug_quoted(value_of(at))),
        context, span_of(key.value)));
  }
  if (not_canonical != nullptr) {
    return std::unexpected(located_diagnostic("I18N_EXACT_SELECTOR_VALUE",
                                              fmt::format("exact selector value {} is not canonical numeric input",
                                                          unicode::debug_quoted(not_canonical->value.text())),
                                              context, span_of(not_canonical->value)));
  }
  if (mapping.empty()) {
    text.resize(mark);
  } else {
    text.push_back('"');
  }
  return mapping;
}

std::expected<void, I18nDiagnostic> check_plural_categories(const std::vector<fluent::Variant>& variants,
                                                            const LoweringContext& context) {
  for (const fluent::Variant& variant : variants) {
    const auto* key = std::get_if<fluent::Identifier>(&variant.key);
    if (key == nullptr) continue;
    const std::string_view name = key->name.text();
    if (std::find(kPluralCategories.begin(), kPluralCategories.end(), name) != kPluralCategories.end()) continue;
    return std::unexpected(located_diagnostic("I18N_SELECTOR_VARIANT",
                                              fmt::format("unsupported plural category {}", unicode::debug_quoted(name)),
                                              context, span_of(key->name)));
  }
  return {};
}

// About the length of the lowered variants, so that the text of a selector with thousands of
// them is made once rather than grown by doubling: each one's line frame and key (a number key
// also has its variant name), its text elements and a guess for each of its placeables.
std::size_t likely_variants_size(const std::vector<fluent::Variant>& variants) {
  constexpr std::size_t kVariantFrame = 10;
  constexpr std::size_t kPlaceable = 32;
  std::size_t size = 1;
  for (const fluent::Variant& variant : variants) {
    size += kVariantFrame;
    if (const auto* identifier = std::get_if<fluent::Identifier>(&variant.key)) {
      size += identifier->name.text().size();
    } else {
      size += std::get<fluent::NumberLiteral>(variant.key).value.text().size() + kExactVariantNameSize;
    }
    for (const fluent::PatternElement& element : variant.value.elements) {
      const auto* text = std::get_if<fluent::TextElement>(&element);
      size += text != nullptr ? text->value.text().size() : kPlaceable;
    }
  }
  return size;
}

}  // namespace

void append_exact_variant_name(std::string& out, std::string_view canonical_value) {
  out.append("exact-");
  i18n_common::append_sha256_hex(out, canonical_value);
}

std::string exact_values_detail(std::string_view text, const ExactMapping& mapping) {
  std::string detail;
  for (const ExactKey& key : mapping) {
    if (!detail.empty()) detail.push_back(',');
    detail.append(text.substr(key.start, key.size));
  }
  return detail;
}

std::expected<void, I18nDiagnostic> append_select_expression(LoweredFragment& fragment,
                                                             const fluent::InlineExpression& selector,
                                                             const std::vector<fluent::Variant>& variants,
                                                             const LoweringContext& context) {
  auto span = catalog_source::expression_source_span(selector, detail::catalog_text(context));
  if (!span) return std::unexpected(std::move(span.error()));
  if (auto unique = check_unique_identifier_keys(variants, context); !unique) {
    return std::unexpected(std::move(unique.error()));
  }
  auto classified = classify_selector(selector, *span, context);
  if (!classified) return std::unexpected(std::move(classified.error()));
  const std::string* type = detail::parameter_type(context, classified->variable);
  const bool numeric = type != nullptr && (*type == "int" || *type == "Decimal");
  const bool string = type != nullptr && *type == "str" && classified->mode == SelectorMode::cardinal;
  if (!numeric && !string) {
    return std::unexpected(located_diagnostic(
        "I18N_SELECTOR_TYPE", fmt::format("selector ${} must have type int or Decimal", classified->variable), context,
        *span));
  }

  ExactMapping mapping;
  if (string) {
    const bool number_keys = std::any_of(variants.begin(), variants.end(), [](const fluent::Variant& variant) {
      return std::holds_alternative<fluent::NumberLiteral>(variant.key);
    });
    if (number_keys) {
      return std::unexpected(located_diagnostic(
          "I18N_STRING_SELECTOR_NUMBER_VARIANT",
          fmt::format("string selector ${} cannot use numeric variants", classified->variable), context, *span));
    }
    fragment.text.append("$").append(classified->variable).append(" ->");
    fragment.text.reserve(fragment.text.size() + likely_variants_size(variants));
  } else {
    // The call names every exact value and its variant: as long again as the variant keys.
    fragment.text.reserve(fragment.text.size() + 2 * likely_variants_size(variants));
    const std::uint64_t call_start = fragment.text.size();
    fragment.text.append("NELVO_PLURAL($").append(classified->variable);
    auto exact = append_exact_mapping(fragment.text, variants, context);
    if (!exact) return std::unexpected(std::move(exact.error()));
    mapping = std::move(*exact);
    if (auto categories = check_plural_categories(variants, context); !categories) {
      return std::unexpected(std::move(categories.error()));
    }
    if (classified->mode == SelectorMode::ordinal) fragment.text.append(", mode: \"ordinal\"");
    fragment.text.push_back(')');
    std::optional<std::string> detail;
    if (!mapping.empty()) detail = exact_values_detail(fragment.text, mapping);
    close_lowered_segment(fragment, call_start,
                          classified->mode == SelectorMode::ordinal ? kOrdinalSelectorSegment : kPluralSelectorSegment,
                          std::move(detail), {span->start, span->end});
    fragment.text.append(" ->");
  }

  // The mapping holds the number keys in variant order (a string selector has none), so the
  // runtime name of each is the one after the next value of the call.
  auto exact_key = mapping.begin();
  for (const fluent::Variant& variant : variants) {
    fragment.text.append("\n    ");
    if (variant.is_default) fragment.text.push_back('*');
    fragment.text.push_back('[');
    if (const auto* identifier = std::get_if<fluent::Identifier>(&variant.key)) {
      fragment.text.append(identifier->name.text());
    } else {
      // Copied from the call: a string may append a part of itself.
      fragment.text.append(fragment.text, exact_key->start + exact_key->size + 1, kExactVariantNameSize);
      ++exact_key;
    }
    fragment.text.append("] ");
    auto value = lower_pattern(variant.value, context);
    if (!value) return std::unexpected(std::move(value.error()));
    append_lowered_fragment(fragment, std::move(*value));
  }
  fragment.text.push_back('\n');
  return {};
}

}  // namespace catalog_lowering
