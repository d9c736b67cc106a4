#include "value_format/value_support.h"

#include <algorithm>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "icu_locale/plural_category.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"

namespace value_format {
namespace {

// Plural operands read at most this many integer and fraction digits: the rules test the
// integer's last digits (i % 1000000 at most), whether fraction digits exist and their last
// digits, so the text keeps the low digits and a leading 1 that keeps the magnitude large.
constexpr int kOperandDigits = 18;

// ICU's rules of a language: measured at most 3,744 bytes over every locale ICU has.
std::size_t memory_size(const icu::PluralRules&) { return 4096; }

// Shared by every thread: the cache locks itself, and the ICU objects it holds are only used
// through their const calls, which ICU makes safe from several threads at once. 4 MiB keeps
// the rules of every locale ICU has.
locale_numbers::LocaleDataCache<icu::PluralRules>& cardinal_rules_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<icu::PluralRules>("plural rules", 4 << 20, memory_size);
  return cache;
}

std::expected<icu::PluralRules, icu_locale::LoadFailure> build_cardinal_rules(const icu::Locale& locale) {
  if (icu_locale::lacks_room_to_load(icu_locale::kFormatterDataRoom)) {
    return std::unexpected(icu_locale::LoadFailure{icu_locale::load_too_deep_reason(), true});
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, UPLURAL_TYPE_CARDINAL, status));
  if (icu_locale::failed(status) || rules == nullptr) {
    return std::unexpected(icu_locale::LoadFailure{icu_locale::error_text(status)});
  }
  return *rules;
}

// The unsigned value as plain text, its shown digits cut to the operand digits.
std::string operand_text(const ExactDecimal& value) {
  std::string text;
  const int highest = value.highest_shown();
  int top = highest;
  if (highest >= kOperandDigits) {
    text += '1';
    top = kOperandDigits - 2;
  }
  for (int position = top; position >= 0; --position) {
    text += static_cast<char>('0' + value.digit_at(position));
  }
  const int lowest = value.lowest_shown();
  if (lowest < 0) {
    text += '.';
    const int shown = std::min(-lowest, kOperandDigits);
    // The last fraction digits decide f % 10 and f % 100; t and v = 0 depend only on whether
    // any non-zero digit or any digit is there, which the cut keeps.
    const int first = lowest + shown - 1;
    bool any_nonzero_dropped = false;
    for (int position = -1; position > first; --position) any_nonzero_dropped |= value.digit_at(position) != 0;
    for (int position = first; position >= lowest; --position) {
      int digit = value.digit_at(position);
      if (position == first && any_nonzero_dropped && digit == 0) digit = 1;
      text += static_cast<char>('0' + digit);
    }
  }
  return text;
}

// The cardinal category of the value's magnitude as shown (visible fraction digits count); the
// error is ICU's text.
std::expected<std::string, std::string> plural_category_of(const icu::PluralRules& rules, const ExactDecimal& value) {
  return icu_locale::plural_category(rules, operand_text(value));
}

}  // namespace

std::expected<ExactDecimal, I18nDiagnostic> read_value(std::string_view text) {
  auto value = locale_numbers::read_exact_decimal(text);
  if (!value) return std::unexpected(format_registry::exact_decimal_value_error(text, locale_numbers::error_text(value.error())));
  return std::move(*value);
}

std::expected<std::shared_ptr<const locale_numbers::LocaleNumberData>, I18nDiagnostic> number_data_for(
    const icu::Locale& locale, std::string_view kind, std::string_view profile) {
  auto data = locale_numbers::locale_number_data(locale);
  if (data) return std::move(*data);
  const auto& error = data.error();
  const std::string_view text = error.kind == locale_numbers::NumberDataError::Kind::library
                                    ? std::string_view(error.library_error)
                                    : std::string_view("U_MISSING_RESOURCE_ERROR");
  return std::unexpected(format_registry::profile_construction_error(kind, profile, text));
}

std::expected<std::shared_ptr<const icu::PluralRules>, icu_locale::LoadFailure> shared_cardinal_rules(
    const icu::Locale& locale) {
  using icu_locale::LocaleData;
  return cardinal_rules_cache().get(icu_locale::name_read_for(locale, LocaleData::plurals), [&] {
    return build_cardinal_rules(icu_locale::locale_read_for(locale, LocaleData::plurals));
  });
}

std::expected<std::shared_ptr<const icu::PluralRules>, I18nDiagnostic> cardinal_rules_for(
    const icu::Locale& locale, std::string_view kind, std::string_view profile) {
  auto rules = shared_cardinal_rules(locale);
  if (!rules) return std::unexpected(format_registry::profile_construction_error(kind, profile, rules.error().reason));
  return std::move(*rules);
}

std::expected<PluralValue, I18nDiagnostic> read_plural_value(const icu::Locale& locale, std::string_view kind,
                                                             std::string_view profile, std::string_view text) {
  auto value = read_value(text);
  if (!value) return std::unexpected(value.error());
  auto numbers = number_data_for(locale, kind, profile);
  if (!numbers) return std::unexpected(numbers.error());
  auto rules = cardinal_rules_for(locale, kind, profile);
  if (!rules) return std::unexpected(rules.error());
  return PluralValue{std::move(*value), std::move(*numbers), std::move(*rules)};
}

std::expected<std::string, I18nDiagnostic> plural_category_for(const PluralValue& value, std::string_view kind,
                                                               std::string_view profile) {
  auto category = plural_category_of(*value.rules, value.value);
  if (!category) return std::unexpected(format_registry::profile_construction_error(kind, profile, category.error()));
  return std::move(*category);
}

}  // namespace value_format
