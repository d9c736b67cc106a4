/*
 * Supplies the functions that messages call to insert text, slot markers, formatted numbers and
 * plural choices, and registers them on a bundle for one locale. Setup builds the locale's number
 * state and plural rules once, and the registered functions share them read-only at each call. A
 * call reads its first positional argument as text, checks its named arguments, and answers input
 * it does not accept with fluent::ErrorValue; diagnostics come from setup alone. Text and number
 * results are wrapped in directional isolates, while slot and plural results are returned bare.
 */
#include "locale_numbers/message_functions.h"

#include <fmt/format.h>

#include <array>
#include <utility>

#include "i18n_common/text_checks.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/plural_category.h"
#include "locale_numbers/number_format.h"

namespace locale_numbers {

using i18n_common::contains_bidi_control;
using i18n_common::contains_paragraph_boundary;
using i18n_common::has_slot_marker_shape;
using i18n_common::make_diagnostic;
using i18n_common::parse_exact_decimal;

namespace {

// U+2068 opens an isolate whose direction follows its first strong character and U+2069 closes it,
// so an inserted value does not reorder the message around it. Each takes three bytes in UTF-8.
constexpr std::string_view kIsolateStart = "\u2068";
constexpr std::string_view kIsolateEnd = "\u2069";

// The text of the first positional argument.
std::optional<std::string> first_text(const fluent::FunctionArguments& arguments) {
  if (arguments.positional.empty()) return std::nullopt;
  return fluent::fluent_value_to_string(arguments.positional.front());
}

// The text of a value, viewed where it is a text instead of copied; a number's rendering is
// kept in `storage`; nothing for the error value.
std::optional<std::string_view> text_view(const fluent::Value& value, std::string& storage) {
  // This view points into `value` itself, so the arguments must outlive it.
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  auto rendered = fluent::fluent_value_to_string(value);
  if (!rendered) return std::nullopt;
  // The rendering moves into the caller's storage before it is viewed, as a view of the local
  // would dangle on return. Two views in use together therefore need separate storages.
  storage = std::move(*rendered);
  return storage;
}

// The same text, viewed where the value is a text (every message argument is one) instead of
// copied.
std::optional<std::string_view> first_text_view(const fluent::FunctionArguments& arguments, std::string& storage) {
  if (arguments.positional.empty()) return std::nullopt;
  return text_view(arguments.positional.front(), storage);
}

// The text of a named argument, viewed the same way; one without text counts as absent.
std::optional<std::string_view> named_text_view(const fluent::FunctionArguments& arguments, std::string_view name,
                                                std::string& storage) {
  const fluent::Value* value = arguments.find_named(name);
  return value ? text_view(*value, storage) : std::nullopt;
}

// Appended directly rather than through fmt: this runs for every variable of every formatted message.
std::string isolated(std::string_view text) {
  std::string out;
  out.reserve(kIsolateStart.size() + text.size() + kIsolateEnd.size());
  out.append(kIsolateStart).append(text).append(kIsolateEnd);
  return out;
}

// The key of the first piece of `exact` whose decimal equals `normal` (a normal form). Nothing
// when none does; the error value when a piece before the match has no ":".
std::expected<std::optional<std::string>, fluent::ErrorValue> exact_match(std::string_view exact,
                                                                          std::string_view normal) {
  // With "1:one,2:two" and "2", the first piece ends at 5 and its key differs, so the start
  // becomes 6; the second piece ends at 11, the text's size, and gives "two".
  std::size_t start = 0;
  while (true) {
    // Without a further comma, npos is cut to the text's size, which also marks the last piece for
    // the end test below.
    const std::size_t comma = std::min(exact.find(',', start), exact.size());
    const std::string_view piece = exact.substr(start, comma - start);
    const std::size_t colon = piece.find(':');
    // An empty list is one empty piece without a colon, hence an error and not a plain miss.
    if (colon == std::string_view::npos) return std::unexpected(fluent::ErrorValue{});
    // A key that does not parse is passed over. Only the first colon splits a piece, so "1:a:b"
    // yields "a:b".
    const auto decimal = parse_exact_decimal(piece.substr(0, colon));
    if (decimal && *decimal == normal) return std::string(piece.substr(colon + 1));
    if (comma == exact.size()) return std::nullopt;
    start = comma + 1;
  }
}

std::expected<std::unique_ptr<const icu::PluralRules>, I18nDiagnostic> plural_rules(const icu::Locale& locale,
                                                                                   UPluralType type) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<const icu::PluralRules> rules(icu::PluralRules::forLocale(locale, type, status));
  if (icu_locale::failed(status) || !rules) {
    // A null result may come with a success status; this gives the diagnostic an error to name.
    status = icu_locale::failed(status) ? status : U_MISSING_RESOURCE_ERROR;
    return std::unexpected(make_diagnostic(
        "I18N_PLURAL_DATA", fmt::format("could not load {} plural rules for {}: {}",
                                        type == UPLURAL_TYPE_CARDINAL ? "cardinal" : "ordinal",
                                        locale.toLanguageTag<std::string>(status), icu_locale::error_text(status))));
  }
  return rules;
}

}  // namespace

fluent::Value nelvo_text_function(const fluent::FunctionArguments& arguments) {
  if (!arguments.named.empty()) return fluent::ErrorValue{};
  std::string storage;
  const auto text = first_text_view(arguments, storage);
  // Refused before wrapping: a paragraph boundary ends open isolates, and a stray closing control
  // could end the one added here.
  if (!text || contains_bidi_control(*text) || contains_paragraph_boundary(*text)) return fluent::ErrorValue{};
  return isolated(*text);
}

fluent::Value slot_function(const fluent::FunctionArguments& arguments) {
  if (!arguments.named.empty()) return fluent::ErrorValue{};
  auto text = first_text(arguments);
  if (!text || !has_slot_marker_shape(*text)) return fluent::ErrorValue{};
  // Returned without isolates, so the marker's text stays exactly as it came in.
  return *std::move(text);
}

fluent::Value number_function(const NumberFunctionState& state, const fluent::FunctionArguments& arguments) {
  std::string storage;
  const auto value = first_text_view(arguments, storage);
  std::string profile_storage;
  const auto profile = named_text_view(arguments, "profile", profile_storage);
  // Together these tests make "profile" the sole named argument: any other name beside it raises
  // the count above one.
  if (!value || !profile || arguments.named.size() != 1) return fluent::ErrorValue{};
  const auto formatted = format_number_value(state.registry.number, state.locale, *profile, *value);
  if (!formatted) return fluent::ErrorValue{};
  return isolated(*formatted);
}

fluent::Value plural_function(const PluralFunctionState& state, const fluent::FunctionArguments& arguments) {
  for (const auto& [name, value] : arguments.named) {
    if (name != "mode" && name != "exact") return fluent::ErrorValue{};
  }
  std::string value_storage;
  const auto value = first_text_view(arguments, value_storage);
  if (!value) return fluent::ErrorValue{};
  // Required even when no "exact" is given, so a value that is not a decimal never reaches the
  // plural rules.
  const auto normal = parse_exact_decimal(*value);
  if (!normal) return fluent::ErrorValue{};
  std::string exact_storage;
  if (const auto exact = named_text_view(arguments, "exact", exact_storage)) {
    // Two layers: the outer error is a malformed list and ends the call, while an empty optional
    // is a miss and falls through to the plural category. A match returns before `mode` is read.
    auto matched = exact_match(*exact, *normal);
    if (!matched) return fluent::ErrorValue{};
    if (*matched) return *std::move(*matched);
  }
  std::string mode_storage;
  const std::string_view mode = named_text_view(arguments, "mode", mode_storage).value_or("cardinal");
  // An unknown mode leaves the pointer null, which the next check turns into the error value.
  const icu::PluralRules* rules = mode == "cardinal" ? state.cardinal.get()
                                  : mode == "ordinal" ? state.ordinal.get()
                                                      : nullptr;
  if (!rules) return fluent::ErrorValue{};
  // Takes the value as written, not `normal`, because visible fraction digits can decide a
  // category: in English "1" is one but "1.0" is other.
  auto category = icu_locale::plural_category(*rules, *value);
  if (!category) return fluent::ErrorValue{};
  return *std::move(category);
}

std::expected<void, I18nDiagnostic> setup_locale_bundle(fluent::Bundle& bundle, const icu::Locale& locale,
                                                        const FormatRegistrySpec& registry) {
  UErrorCode status = U_ZERO_ERROR;
  auto number_state = std::make_shared<const NumberFunctionState>(
      NumberFunctionState{registry, locale.toLanguageTag<std::string>(status)});
  // Both rule sets load before the first function is added, so a load failure leaves the bundle
  // untouched.
  auto cardinal = plural_rules(locale, UPLURAL_TYPE_CARDINAL);
  if (!cardinal) return std::unexpected(std::move(cardinal.error()));
  auto ordinal = plural_rules(locale, UPLURAL_TYPE_ORDINAL);
  if (!ordinal) return std::unexpected(std::move(ordinal.error()));
  auto plural_state = std::make_shared<const PluralFunctionState>(
      PluralFunctionState{std::move(*cardinal), std::move(*ordinal)});

  // The lambdas hold the states by shared pointer, keeping them alive after setup returns for as
  // long as the functions exist.
  std::array<std::pair<std::string, fluent::Function>, 4> functions{{
      {"NELVO_TEXT", nelvo_text_function},
      {"SLOT", slot_function},
      {"NUMBER", [number_state](const fluent::FunctionArguments& a) { return number_function(*number_state, a); }},
      {"NELVO_PLURAL", [plural_state](const fluent::FunctionArguments& a) { return plural_function(*plural_state, a); }},
  }};
  for (auto& [name, function] : functions) {
    // Functions go in one by one, and a refusal stops the loop without removing those already
    // added: if "NUMBER" is refused, "NELVO_TEXT" and "SLOT" have been registered.
    if (auto added = bundle.add_function(name, std::move(function)); !added) {
      return std::unexpected(
          make_diagnostic("I18N_ARTIFACT_CONFLICT", fmt::format("artifact resource conflict: {}", fluent::describe(added.error()))));
    }
  }
  return {};
}

}  // namespace locale_numbers
