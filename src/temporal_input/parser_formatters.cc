#include <fmt/format.h>
#include <unicode/calendar.h>

#include <array>
#include <cstring>
#include <utility>

#include "format_registry/format_profile_lookup.h"
#include "temporal_input/temporal_input.h"
#include "unicode/debug_escape.h"

namespace temporal_input {
namespace {

using temporal_format::TemporalFieldSet;

std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_parser(const icu::Locale& locale,
                                                                               TemporalFieldSet fields,
                                                                               format_registry::TemporalLength length,
                                                                               std::string_view kind_label,
                                                                               std::string_view profile_name) {
  // A set-up keeps what it derives from the parser, not the parser: it is built for the
  // derivation alone and leaves the formatters' cache to the formatting calls.
  auto parser = temporal_format::build_temporal_formatter(locale, {fields, length});
  if (!parser) return std::unexpected(format_registry::profile_construction_error(kind_label, profile_name, parser.error()));
  return temporal_format::TemporalFormatter(std::move(*parser));
}

// ICU's calendar types whose dates need an era or a leap month besides year, month and day,
// with the name a refusal prints. ICU reports "islamic" for both the simulated Mecca calendar
// and "islamic-rgsa".
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> refused_calendars = {{
    {"chinese", "Chinese"},
    {"dangi", "Dangi"},
    {"hebrew", "Hebrew"},
    {"islamic", "HijriSimulatedMecca"},
    {"japanese", "Japanese"},
    {"roc", "Roc"},
}};

}  // namespace

std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_date_parser(const icu::Locale& locale,
                                                                                    format_registry::TemporalLength length,
                                                                                    std::string_view profile_name) {
  return build_parser(locale, TemporalFieldSet::date, length, "date parser", profile_name);
}

std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_time_parser(const icu::Locale& locale,
                                                                                    format_registry::TemporalLength length,
                                                                                    std::string_view profile_name) {
  return build_parser(locale, TemporalFieldSet::time_of_day, length, "time parser", profile_name);
}

std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_datetime_parser(
    const icu::Locale& locale, format_registry::TemporalLength length, std::string_view profile_name) {
  return build_parser(locale, TemporalFieldSet::date_and_time, length, "datetime parser", profile_name);
}

std::expected<void, I18nDiagnostic> check_date_input_calendar(const icu::DateFormat& parser,
                                                              std::string_view profile_name) {
  const std::string_view type = parser.getCalendar()->getType();
  for (const auto& [refused, name] : refused_calendars) {
    if (type != refused) continue;
    return std::unexpected(i18n_common::make_diagnostic(
        "I18N_DATE_INPUT_CALENDAR",
        fmt::format("date profile {} needs explicit era or leap-month fields for calendar {}",
                    unicode::debug_quoted(profile_name), name)));
  }
  return {};
}

}  // namespace temporal_input
