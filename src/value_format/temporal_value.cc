// format_date, format_time and format_datetime: the fields checked, then written by the shared
// temporal formatter of the locale, field set and length. The fields are shown as passed: the
// formatter's calendar is in UTC and the zone name is put in afterwards.
#include <unicode/fpositer.h>
#include <unicode/smpdtfmt.h>
#include <unicode/udat.h>

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "locale_value_frame/locale_value_frame.h"
#include "format_registry/format_profile_lookup.h"
#include "value_format/value_format.h"
#include "value_format/zone_name.h"

namespace value_format {
namespace {

using format_registry::TimeZoneNameStyle;
using temporal_format::TemporalFieldSet;

constexpr std::int32_t kMaxOffsetSeconds = 18 * 3600;
// ICU's calendars hold no leap second: second 60 is formatted as 59 and written back as 60.
constexpr std::uint8_t kLeapSecond = 60;

bool is_leap_year(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
  constexpr std::array<std::int64_t, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

struct FieldRange {
  const char* word;
  std::int64_t value;
  std::int64_t min;
  std::int64_t max;
};

std::expected<void, I18nDiagnostic> check_ranges(std::string_view code, std::span<const FieldRange> ranges) {
  for (const FieldRange& range : ranges) {
    if (range.value < range.min || range.value > range.max) {
      return std::unexpected(i18n_common::make_diagnostic(
          code, fmt::format("The {} = {} argument is out of range {}..={}", range.word, range.value, range.min,
                            range.max)));
    }
  }
  return {};
}

// The month is checked before the day is measured against it.
std::expected<void, I18nDiagnostic> check_date(std::string_view code, const IsoDateTime& value) {
  const FieldRange year_month[] = {{"year", value.year, -9999, 9999}, {"month", value.month, 1, 12}};
  if (auto checked = check_ranges(code, year_month); !checked) return checked;
  const FieldRange day[] = {{"day", value.day, 1, days_in_month(value.year, value.month)}};
  return check_ranges(code, day);
}

std::expected<void, I18nDiagnostic> check_time(std::string_view code, const IsoDateTime& value) {
  const FieldRange ranges[] = {{"Hour", value.hour, 0, 23},
                               {"Minute", value.minute, 0, 59},
                               {"Second", value.second, 0, kLeapSecond},
                               {"Nanosecond", value.nanosecond, 0, 999'999'999}};
  return check_ranges(code, ranges);
}

// The year a locale writes is the era's year, so year 0 would print as year 1 and year -9999 as
// 10000, or as 00 in two digits: such dates show their era. Later years keep the locale's own
// pattern.
bool shows_era(const IsoDateTime& value) { return value.year < 1; }

// What is written over a field of ICU's output.
struct FieldText {
  int32_t field;
  icu::UnicodeString text;
};

// Formats `value` (a leap second as 59) and puts `replacements` over their fields.
std::expected<std::string, std::string> format_fields(const icu::SimpleDateFormat& formatter, IsoDateTime value,
                                                      std::span<const FieldText> replacements) {
  const bool leap = value.second == kLeapSecond;
  if (leap) value.second = kLeapSecond - 1;
  const UDate moment = temporal_format::iso_moment(value);
  if (!leap && replacements.empty()) return temporal_format::format_moment(formatter, moment);

  std::vector<FieldText> writes(replacements.begin(), replacements.end());
  if (leap) {
    icu::UnicodeString sixty;
    if (const icu::NumberFormat* digits = formatter.getNumberFormatForField(u's')) digits->format(kLeapSecond, sixty);
    writes.push_back({UDAT_SECOND_FIELD, sixty});
  }
  auto calendar = temporal_format::calendar_at(formatter, moment);
  if (!calendar) return std::unexpected(calendar.error());
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  icu::FieldPositionIterator positions;
  formatter.format(**calendar, text, &positions, status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  // Fields do not overlap; writing from the right keeps the earlier indices valid.
  std::vector<std::pair<icu::FieldPosition, const icu::UnicodeString*>> spans;
  icu::FieldPosition position;
  while (positions.next(position)) {
    for (const FieldText& write : writes) {
      if (write.field == position.getField()) spans.emplace_back(position, &write.text);
    }
  }
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    text.replace(span->first.getBeginIndex(), span->first.getEndIndex() - span->first.getBeginIndex(), *span->second);
  }
  return icu_locale::to_utf8(text);
}

// Builds the formatter for these fields and length and writes `value` with `replacements`.
FormatResult format_with(std::string_view kind, std::string_view profile, const icu::Locale& locale,
                         temporal_format::TemporalFormatSpec spec, const IsoDateTime& value,
                         std::span<const FieldText> replacements = {}) {
  const auto formatter = temporal_format::temporal_formatter(locale, spec);
  if (!formatter) return std::unexpected(format_registry::profile_construction_error(kind, profile, formatter.error()));
  auto text = format_fields(**formatter, value, replacements);
  if (!text) return std::unexpected(format_registry::profile_construction_error(kind, profile, text.error()));
  return std::move(*text);
}

// The zone checks and name of a date-time that shows its zone.
std::expected<icu::UnicodeString, I18nDiagnostic> zone_name_for(const icu::Locale& locale, std::string_view profile,
                                                                const ZoneAt& zone, TimeZoneNameStyle style) {
  const auto canonical = resolve_time_zone(zone.time_zone);
  if (!canonical) return std::unexpected(canonical.error());
  if (std::abs(static_cast<std::int64_t>(zone.offset_seconds)) > kMaxOffsetSeconds) {
    return std::unexpected(
        format_registry::utc_offset_error("The time zone offset was invalid. Must be within ±18:00:00."));
  }
  auto name = specific_zone_name(locale, *canonical, zone.offset_seconds, zone.epoch_seconds, style);
  if (!name) return std::unexpected(format_registry::profile_construction_error("datetime", profile, name.error()));
  return std::move(*name);
}

}  // namespace

FormatResult format_date(const FormatRegistrySpec& registry, ValueCall call, const IsoDateTime& value) {
  return locale_value_frame::run_locale_value(
      "date", registry.date, call.profile, call.locale, locale_value_frame::no_argument_check,
      [&](const format_registry::DateProfile& profile, const icu::Locale& locale) -> FormatResult {
        if (auto checked = check_date("I18N_DATE_VALUE", value); !checked) return std::unexpected(checked.error());
        const temporal_format::TemporalFormatSpec spec{TemporalFieldSet::date, profile.length,
                                                       TimeZoneNameStyle::none, shows_era(value)};
        return format_with("date", call.profile, locale, spec, value);
      });
}

FormatResult format_time(const FormatRegistrySpec& registry, ValueCall call, const IsoDateTime& value) {
  return locale_value_frame::run_locale_value(
      "time", registry.time, call.profile, call.locale, locale_value_frame::no_argument_check,
      [&](const format_registry::TimeProfile& profile, const icu::Locale& locale) -> FormatResult {
        if (auto checked = check_time("I18N_TIME_VALUE", value); !checked) return std::unexpected(checked.error());
        return format_with("time", call.profile, locale, {TemporalFieldSet::time_of_day, profile.length}, value);
      });
}

FormatResult format_datetime(const FormatRegistrySpec& registry, ValueCall call, const IsoDateTime& value,
                             const ZoneAt& zone) {
  return locale_value_frame::run_locale_value(
      "datetime", registry.datetime, call.profile, call.locale, locale_value_frame::no_argument_check,
      [&](const format_registry::DateTimeProfile& profile, const icu::Locale& locale) -> FormatResult {
        constexpr std::string_view code = "I18N_DATETIME_VALUE";
        if (auto checked = check_date(code, value); !checked) return std::unexpected(checked.error());
        if (auto checked = check_time(code, value); !checked) return std::unexpected(checked.error());
        const temporal_format::TemporalFormatSpec spec{TemporalFieldSet::date_and_time, profile.length,
                                                       profile.time_zone_name, shows_era(value)};
        if (profile.time_zone_name == TimeZoneNameStyle::none) {
          return format_with("datetime", call.profile, locale, spec, value);
        }
        // ICU reads a zone's names from the locale's data the first time they are asked for, which
        // no cache of ours sees: naming a zone may always load.
        if (auto room = locale_value_frame::check_room_to_load("datetime", call.profile); !room) {
          return std::unexpected(room.error());
        }
        auto name = zone_name_for(locale, call.profile, zone, profile.time_zone_name);
        if (!name) return std::unexpected(name.error());
        const FieldText zone_field[] = {{UDAT_TIMEZONE_FIELD, std::move(*name)}};
        return format_with("datetime", call.profile, locale, spec, value, zone_field);
      });
}

}  // namespace value_format
