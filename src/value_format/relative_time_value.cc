// format_relative_time: CLDR's numeric day patterns (future and past, per plural category) in
// the long width around our writing of the value without its sign. ICU's own formatter takes
// a double and, for some values, names the day ("tomorrow"), so only its patterns are used.
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>

#include <fmt/format.h>

#include <array>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_value_frame/locale_value_frame.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/number_format.h"
#include "unicode/debug_escape.h"
#include "value_format/plural_patterns.h"
#include "value_format/value_format.h"
#include "value_format/value_support.h"

namespace value_format {
namespace {

constexpr std::string_view kKind = "relative_time";

struct DayPatterns {
  PluralPatterns future;
  PluralPatterns past;
};

std::expected<void, I18nDiagnostic> check_day_unit(std::string_view profile, std::string_view unit) {
  if (unit == "day") return {};
  return std::unexpected(i18n_common::make_diagnostic(
      "I18N_RELATIVE_TIME_UNIT", fmt::format("relative-time profile {} requires unit 'day'; got {}",
                                             unicode::debug_quoted(profile), unicode::debug_quoted(unit))));
}

// `rules` are those ICU picks the locale's patterns by: the rules of its bundle, which may differ
// from those its text selects (data_fallback.h). Each category of theirs gets its own pattern.
std::expected<DayPatterns, std::string> build_day_patterns(const icu::Locale& locale, const icu::PluralRules& rules) {
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) return std::unexpected(room.error());
  UErrorCode status = U_ZERO_ERROR;
  const icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                                 status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  // ICU picks the pattern by the category of the number as its decimal format writes it.
  const auto number_formatter = icu::number::NumberFormatter::withLocale(locale);
  const auto probe = [&](double direction) {
    return [&, direction](double sample) -> std::expected<FormattedSample, std::string> {
      UErrorCode status = U_ZERO_ERROR;
      const icu::FormattedRelativeDateTime formatted =
          formatter.formatNumericToValue(direction * sample, UDAT_REL_UNIT_DAY, status);
      FormattedSample out{formatted.toString(status)};
      const auto span = number_span(formatted);
      if (!span) return std::unexpected(span.error());
      out.number_start = span->start;
      out.number_limit = span->limit;
      out.category = icu_locale::to_utf8(rules.select(number_formatter.formatDouble(sample, status), status));
      if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
      return out;
    };
  };
  auto future = probe_plural_patterns(rules, probe(1));
  if (!future) return std::unexpected(future.error());
  auto past = probe_plural_patterns(rules, probe(-1));
  if (!past) return std::unexpected(past.error());
  return DayPatterns{std::move(*future), std::move(*past)};
}

std::size_t memory_size(const DayPatterns& patterns) {
  return sizeof(patterns) - 2 * sizeof(PluralPatterns) + memory_size(patterns.future) + memory_size(patterns.past);
}

// Shared by every thread: the cache locks itself, and its entries are never changed. An entry
// takes 1 to 2 KiB: 4 MiB keeps every locale ICU has with several numbering systems.
locale_numbers::LocaleDataCache<DayPatterns>& day_pattern_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<DayPatterns>(
      "relative-time patterns", 4 << 20, memory_size);
  return cache;
}

}  // namespace

FormatResult format_relative_time(const FormatRegistrySpec& registry, ValueCall call, std::string_view value,
                                  std::string_view unit) {
  return locale_value_frame::run_locale_value(
      kKind, registry.relative_time, call.profile, call.locale,
      [&](const auto&) { return check_day_unit(call.profile, unit); },
      [&](const format_registry::RelativeTimeProfile&, const icu::Locale& locale) -> FormatResult {
        const auto number = read_plural_value(locale, kKind, call.profile, value);
        if (!number) return std::unexpected(number.error());
        using icu_locale::LocaleData;
        const auto patterns = day_pattern_cache().get(
            icu_locale::name_read_for(locale, LocaleData::numbers), [&]() -> std::expected<DayPatterns, std::string> {
              const icu::Locale data = icu_locale::locale_read_for(locale, LocaleData::numbers);
              const auto rules = shared_cardinal_rules(data);
              if (!rules) return std::unexpected(rules.error().reason);
              return build_day_patterns(data, **rules);
            });
        if (!patterns) return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, patterns.error()));
        const auto category = plural_category_for(*number, kKind, call.profile);
        if (!category) return std::unexpected(category.error());
        std::string digits;
        locale_numbers::append_unsigned_number(*number->numbers, number->value, digits);
        const bool past = number->value.sign() == locale_numbers::DecimalSign::negative;
        return apply_plural_pattern(past ? (*patterns)->past : (*patterns)->future, *category, digits);
      });
}

}  // namespace value_format
