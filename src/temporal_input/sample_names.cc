#include <algorithm>
#include <map>

#include "icu_locale/icu_setup.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

using temporal_format::iso_moment;
using temporal_format::IsoDateTime;

constexpr double millis_per_day = 86'400'000.0;

// Every day of a whole (leap) year, so that calendars whose months do not line up with ISO
// months still show each of theirs, a short thirteenth one included. A formatter writes a
// month's name from the month alone, so a day is formatted only where the calendar's month
// changes: the names are those of formatting all 366 days, for a few percent of the work.
std::expected<std::vector<MonthNameEntry>, I18nDiagnostic> collect_month_names(const icu::DateFormat& parser,
                                                                               const IsoDateTime& first_day) {
  const I18nDiagnostic failure =
      i18n_common::make_diagnostic("I18N_TEMPORAL_INPUT_DATA", "could not inspect temporal parts");
  const UDate first = iso_moment(first_day);
  auto calendar = temporal_format::calendar_at(parser, first);
  if (!calendar) return std::unexpected(failure);
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> names;
  std::int32_t previous_month = -1;
  for (int day = 0; day < 366; ++day) {
    const UDate moment = first + day * millis_per_day;
    UErrorCode status = U_ZERO_ERROR;
    (*calendar)->setTime(moment, status);
    const std::int32_t month = (*calendar)->get(UCAL_MONTH, status) + 1;
    if (icu_locale::failed(status)) return std::unexpected(failure);
    if (month == previous_month) continue;
    previous_month = month;
    auto text = find_part_text(parser, moment, TemporalField::month);
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) continue;
    auto& months = names[std::move(**text)];
    const auto number = static_cast<std::uint8_t>(month);
    if (std::find(months.begin(), months.end(), number) == months.end()) months.push_back(number);
  }
  std::vector<MonthNameEntry> entries;
  entries.reserve(names.size());
  for (auto& [name, months] : names) entries.push_back({name, std::move(months)});
  return entries;
}

std::expected<std::vector<DayPeriodEntry>, I18nDiagnostic> collect_day_periods(const icu::DateFormat& parser,
                                                                               IsoDateTime moment) {
  std::vector<DayPeriodEntry> periods;
  for (const bool is_pm : {false, true}) {
    moment.hour = is_pm ? 13 : 1;
    auto text = find_part_text(parser, iso_moment(moment), TemporalField::day_period);
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) continue;
    const bool known =
        std::any_of(periods.begin(), periods.end(), [&](const DayPeriodEntry& entry) { return entry.name == **text; });
    if (!known) periods.push_back({std::move(**text), is_pm});
  }
  return periods;
}

}  // namespace

std::expected<std::vector<MonthNameEntry>, I18nDiagnostic> collect_date_sample_parts(const icu::DateFormat& parser) {
  return collect_month_names(parser, {2024, 1, 1});
}

std::expected<std::vector<MonthNameEntry>, I18nDiagnostic> collect_datetime_sample_parts(
    const icu::DateFormat& parser) {
  return collect_month_names(parser, {2024, 1, 1, 13, 47, 59});
}

std::expected<std::vector<DayPeriodEntry>, I18nDiagnostic> inspect_time_parts(const icu::DateFormat& parser) {
  return collect_day_periods(parser, {1970, 1, 1, 0, 5, 9});
}

std::expected<std::vector<DayPeriodEntry>, I18nDiagnostic> inspect_datetime_parts(const icu::DateFormat& parser) {
  return collect_day_periods(parser, {2026, 8, 10, 0, 5, 9});
}

}  // namespace temporal_input
