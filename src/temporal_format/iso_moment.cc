/*
 * Converts between UTC calendar fields and ICU's milliseconds since 1970 by plain arithmetic,
 * without an ICU calendar. Both directions count years from 1 March, so that a leap day comes last
 * in its year, and group days into eras of 400 years, 146097 days each. The constant 719468, the
 * days from 0000-03-01 to 1970-01-01, ties that count to the epoch.
 */
#include <cmath>
#include <cstdint>

#include "temporal_format/temporal_formatter.h"

namespace temporal_format {
namespace {

constexpr std::int64_t millis_per_day = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date (the usual era-of-400-years count, exact
// for every 64-bit year the callers can pass).
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April is 1, so
  // 155 / 5 = 31.
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

UDate iso_moment(const IsoDateTime& value) {
  const std::int64_t days = days_from_civil(value.year, value.month, value.day);
  const std::int64_t millis_of_day =
      ((value.hour * 60 + value.minute) * 60 + value.second) * std::int64_t{1000} + value.nanosecond / 1'000'000;
  return static_cast<double>(days * millis_per_day + millis_of_day);
}

IsoDateTime iso_date_time_at(UDate moment) {
  // Beyond about 2.7 million years either way ICU's calendars give up; keep the arithmetic
  // defined for whatever arrives.
  constexpr double limit = 1e17;
  // fmin passes over a NaN operand, so without the isnan test NaN would come out as the upper
  // limit.
  const double clamped = std::isnan(moment) ? 0.0 : std::fmax(-limit, std::fmin(limit, moment));
  const auto millis = static_cast<std::int64_t>(std::floor(clamped));
  std::int64_t days = millis / millis_per_day;
  std::int64_t millis_of_day = millis % millis_per_day;
  // Division truncates toward zero, so a moment before 1970 borrows a day: -1 gives day 0 and -1
  // ms, which becomes day -1 and 86,399,999 ms, 1969-12-31 23:59:59.
  if (millis_of_day < 0) {
    millis_of_day += millis_per_day;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives (146096
  // - 100 + 4 - 1) / 365 = 399; without the last term it would reach 400.
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const auto month = static_cast<std::uint8_t>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);

  IsoDateTime value;
  value.year = static_cast<std::int32_t>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
  value.month = month;
  value.day = static_cast<std::uint8_t>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const std::int64_t seconds_of_day = millis_of_day / 1000;
  value.hour = static_cast<std::uint8_t>(seconds_of_day / 3600);
  value.minute = static_cast<std::uint8_t>(seconds_of_day / 60 % 60);
  value.second = static_cast<std::uint8_t>(seconds_of_day % 60);
  return value;
}

}  // namespace temporal_format
