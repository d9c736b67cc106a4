// format_unit: the unit's CLDR pattern of the value's plural category, in the profile's width,
// around our writing of the signed value; percent and permille in the short and narrow widths in
// the notation ICU writes them in, the locale's percent pattern.
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <fmt/format.h>

#include <variant>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_value_frame/locale_value_frame.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/number_format.h"
#include "locale_numbers/written_notation.h"
#include "unicode/debug_escape.h"
#include "value_format/plural_patterns.h"
#include "value_format/value_format.h"
#include "value_format/value_support.h"

namespace value_format {
namespace {

constexpr std::string_view kKind = "unit";

constexpr UNumberUnitWidth kIcuWidths[] = {UNUM_UNIT_WIDTH_FULL_NAME, UNUM_UNIT_WIDTH_SHORT, UNUM_UNIT_WIDTH_NARROW};

bool is_unit_identifier(std::string_view unit) {
  if (unit.empty()) return false;
  for (const char c : unit) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

std::expected<void, I18nDiagnostic> check_unit_identifier(std::string_view unit) {
  if (is_unit_identifier(unit)) return {};
  return std::unexpected(i18n_common::make_diagnostic(
      "I18N_UNIT_ID",
      fmt::format("unit ID {} must use lowercase ASCII letters, digits, and '-'", unicode::debug_quoted(unit))));
}

// How a unit is written in a locale and width: its CLDR pattern of each plural category around
// the signed number, or, for percent and permille in the short and narrow widths, the notation and
// sign affixes ICU's formatter writes them in. ICU takes no unit pattern there but the locale's
// percent pattern (its grouping, and where the sign stands: Turkish "-%1", Basque "−% 1"), as a
// browser's Intl.NumberFormat does with style "unit".
using UnitFormat = std::variant<PluralPatterns, locale_numbers::WrittenNotation>;

bool takes_percent_pattern(const icu::MeasureUnit& measure, format_registry::UnitWidth width) {
  return width != format_registry::UnitWidth::long_ &&
         (measure == icu::MeasureUnit::getPercent() || measure == icu::MeasureUnit::getPermille());
}

// `rules` are those ICU picks the locale's patterns by: the rules of its bundle, which may differ
// from those its text selects (data_fallback.h). Each category of theirs gets its own pattern.
std::expected<UnitFormat, std::string> build_unit_format(const icu::Locale& locale, const PluralValue& number,
                                                         const icu::PluralRules& rules, std::string_view unit,
                                                         format_registry::UnitWidth width) {
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) return std::unexpected(room.error());
  UErrorCode status = U_ZERO_ERROR;
  const icu::MeasureUnit measure =
      icu::MeasureUnit::forIdentifier(icu::StringPiece(unit.data(), static_cast<int32_t>(unit.size())), status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  // A mixed unit ("foot-and-inch") splits a value over several numbers: no single pattern.
  if (measure.getComplexity(status) == icu::UMEASURE_UNIT_MIXED) return std::unexpected(std::string("U_UNSUPPORTED_ERROR"));
  const auto formatter = icu::number::NumberFormatter::withLocale(locale)
                             .unit(measure)
                             .unitWidth(kIcuWidths[static_cast<int>(width)]);
  if (takes_percent_pattern(measure, width)) return locale_numbers::notation_written_by(*number.numbers, formatter);
  return probe_plural_patterns(rules, [&](double sample) -> std::expected<FormattedSample, std::string> {
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber formatted = formatter.formatDouble(sample, status);
    FormattedSample out{formatted.toString(status)};
    const auto span = number_span(formatted);
    if (!span) return std::unexpected(span.error());
    out.number_start = span->start;
    out.number_limit = span->limit;
    out.category = icu_locale::to_utf8(rules.select(formatted, status));
    if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
    return out;
  });
}

std::size_t memory_size(const UnitFormat& format) {
  return std::visit([](const auto& held) { return sizeof(UnitFormat) - sizeof(held) + memory_size(held); }, format);
}

// Shared by every thread: the cache locks itself, and its entries are never changed. An entry
// takes 400 to 1,100 bytes: 8 MiB keeps some 10,000, every locale ICU has with a dozen units.
locale_numbers::LocaleDataCache<UnitFormat>& unit_format_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<UnitFormat>("unit formats", 8 << 20, memory_size);
  return cache;
}

}  // namespace

FormatResult format_unit(const FormatRegistrySpec& registry, ValueCall call, std::string_view value,
                         std::string_view unit) {
  return locale_value_frame::run_locale_value(
      kKind, registry.unit, call.profile, call.locale, [&](const auto&) { return check_unit_identifier(unit); },
      [&](const format_registry::UnitProfile& profile, const icu::Locale& locale) -> FormatResult {
        const auto number = read_plural_value(locale, kKind, call.profile, value);
        if (!number) return std::unexpected(number.error());
        using icu_locale::LocaleData;
        const std::string key = fmt::format("{}\x1f{}\x1f{}", icu_locale::name_read_for(locale, LocaleData::numbers),
                                            unit, static_cast<int>(profile.width));
        const auto format = unit_format_cache().get(key, [&]() -> std::expected<UnitFormat, std::string> {
          const icu::Locale data = icu_locale::locale_read_for(locale, LocaleData::numbers);
          const auto rules = shared_cardinal_rules(data);
          if (!rules) return std::unexpected(rules.error().reason);
          return build_unit_format(data, *number, **rules, unit, profile.width);
        });
        if (!format) return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, format.error()));
        if (const auto* notation = std::get_if<locale_numbers::WrittenNotation>(&**format)) {
          return locale_numbers::write_in_notation(*notation, number->value);
        }
        const auto category = plural_category_for(*number, kKind, call.profile);
        if (!category) return std::unexpected(category.error());
        return apply_plural_pattern(std::get<PluralPatterns>(**format), *category,
                                    locale_numbers::write_localized_number(*number->numbers, number->value));
      });
}

}  // namespace value_format
