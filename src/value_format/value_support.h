#pragma once
// What the value formatters share: reading the exact decimal, the locale's number data and
// cardinal plural rules under a profile's kind word, and the plural category of an exact value.
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "i18n_common/diagnostic.h"
#include "icu_locale/data_load_room.h"
#include "locale_numbers/exact_decimal.h"
#include "locale_numbers/number_parser_data.h"

namespace value_format {

using locale_numbers::ExactDecimal;
using i18n_common::I18nDiagnostic;

// I18N_FORMAT_NUMBER_VALUE "invalid exact decimal {}: {}" when `text` does not read.
std::expected<ExactDecimal, I18nDiagnostic> read_value(std::string_view text);

// The locale's digits, symbols and grouping; I18N_FORMAT_DATA under `kind` when ICU has none.
std::expected<std::shared_ptr<const locale_numbers::LocaleNumberData>, I18nDiagnostic> number_data_for(
    const icu::Locale& locale, std::string_view kind, std::string_view profile);

// The cardinal rules `locale` selects (name_read_for's plural rules: of a format locale, those of
// its text) from the cache every thread shares: ICU builds them, room to load asked first, only
// where the cache holds none.
std::expected<std::shared_ptr<const icu::PluralRules>, icu_locale::LoadFailure> shared_cardinal_rules(
    const icu::Locale& locale);

// The same; I18N_FORMAT_DATA under `kind` when they cannot be had.
std::expected<std::shared_ptr<const icu::PluralRules>, I18nDiagnostic> cardinal_rules_for(
    const icu::Locale& locale, std::string_view kind, std::string_view profile);

// A value to be shown in a plural pattern, with what showing it takes.
struct PluralValue {
  ExactDecimal value;
  std::shared_ptr<const locale_numbers::LocaleNumberData> numbers;
  std::shared_ptr<const icu::PluralRules> rules;
};

// Reads `text`, then the locale's number data, then its cardinal rules (failures under `kind`).
std::expected<PluralValue, I18nDiagnostic> read_plural_value(const icu::Locale& locale, std::string_view kind,
                                                             std::string_view profile, std::string_view text);

// The plural category of the value as shown; I18N_FORMAT_DATA under `kind` when ICU refuses.
std::expected<std::string, I18nDiagnostic> plural_category_for(const PluralValue& value, std::string_view kind,
                                                               std::string_view profile);

}  // namespace value_format
