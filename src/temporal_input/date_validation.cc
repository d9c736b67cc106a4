#include <array>
#include <charconv>
#include <cstdint>

#include "icu_locale/icu_setup.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

constexpr std::int32_t min_calendar_year = -9999;
constexpr std::int32_t max_calendar_year = 9999;

// Calendars whose own year (the one people write) is ICU's YEAR rather than its extended
// year, which counts from another epoch: the Gregorian year for the Buddhist calendar, the
// Amete Mihret year for Amete Alem.
constexpr std::array<std::string_view, 2> year_field_calendars = {"buddhist", "ethiopic-amete-alem"};

UCalendarDateFields year_field(const icu::Calendar& calendar) {
  const std::string_view type = calendar.getType();
  for (const std::string_view own : year_field_calendars) {
    if (type == own) return UCAL_YEAR;
  }
  return UCAL_EXTENDED_YEAR;
}

// Gregorian-based calendars, with the distance of their year from the ISO year. Their dates are
// checked by arithmetic: ICU's calendar arithmetic costs a microsecond, most of a call.
struct GregorianOffset {
  std::string_view type;
  std::int32_t years_after_iso;
};
constexpr std::array<GregorianOffset, 3> gregorian_calendars = {{
    {"gregorian", 0},
    {"iso8601", 0},
    {"buddhist", 543},
}};

std::optional<std::int32_t> gregorian_years_after_iso(const icu::Calendar& calendar) {
  const std::string_view type = calendar.getType();
  for (const auto& [gregorian, offset] : gregorian_calendars) {
    if (type == gregorian) return offset;
  }
  return std::nullopt;
}

bool is_leap_year(std::int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::int32_t days_in_month(std::int32_t year, std::int32_t month) {
  constexpr std::array<std::int32_t, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

DateParseResult failure(ParseState state, std::string_view reason) { return {state, std::nullopt, reason}; }

// A whole text of ASCII digits as a number, or nothing when it holds anything else or does
// not fit.
template <class Number>
std::optional<Number> ascii_number(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || text.front() == '-') {
    return std::nullopt;
  }
  return value;
}

// A two-digit year is the year from `start` to start + 99 that ends in those digits.
std::int32_t expand_two_digit_year(std::int32_t digits, std::int32_t start) {
  const std::int32_t offset = ((digits - start % 100) % 100 + 100) % 100;
  return start + offset;
}

// The calendar's date of (year, month, day), or nothing when the calendar has no such day: ICU
// builds it leniently and a field that reads back differently was rolled over.
std::optional<UDate> calendar_date(icu::Calendar& calendar, std::int32_t year, std::int32_t month, std::int32_t day) {
  const UCalendarDateFields year_kind = year_field(calendar);
  calendar.clear();
  calendar.setLenient(true);
  calendar.set(year_kind, year);
  calendar.set(UCAL_MONTH, month - 1);
  calendar.set(UCAL_DATE, day);
  UErrorCode status = U_ZERO_ERROR;
  const UDate moment = calendar.getTime(status);
  const bool same = calendar.get(year_kind, status) == year && calendar.get(UCAL_MONTH, status) == month - 1 &&
                    calendar.get(UCAL_DATE, status) == day;
  if (icu_locale::failed(status) || !same) return std::nullopt;
  return moment;
}

}  // namespace

DateParseResult validate_date_fields(const TemporalFieldMap& fields, std::optional<std::int32_t> two_digit_year_start,
                                     const icu::Calendar& parser_calendar) {
  const auto& year_text = fields[TemporalField::year];
  if (!year_text) return failure(ParseState::incomplete, "missing_temporal_field");
  const std::size_t year_digits = year_text->size();
  if (year_digits < 4 && (year_digits != 2 || !two_digit_year_start)) {
    return failure(ParseState::incomplete, "year_requires_four_digits");
  }
  const auto written_year = ascii_number<std::int32_t>(*year_text);
  if (!written_year) return failure(ParseState::invalid, "date_field_out_of_range");
  const std::int32_t year =
      year_digits == 2 ? expand_two_digit_year(*written_year, *two_digit_year_start) : *written_year;

  const auto& month_text = fields[TemporalField::month];
  const auto& day_text = fields[TemporalField::day];
  if (!month_text || !day_text) return failure(ParseState::incomplete, "missing_temporal_field");
  const auto month = ascii_number<std::uint8_t>(*month_text);
  const auto day = ascii_number<std::uint8_t>(*day_text);
  if (!month || !day) return failure(ParseState::invalid, "date_field_out_of_range");

  if (year < min_calendar_year || year > max_calendar_year) return failure(ParseState::invalid, "invalid_date");
  if (const auto offset = gregorian_years_after_iso(parser_calendar)) {
    const std::int32_t iso_year = year - *offset;
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(iso_year, *month)) {
      return failure(ParseState::invalid, "invalid_date");
    }
    if (iso_year < 1 || iso_year > 9999) return failure(ParseState::invalid, "date_out_of_range");
    return {ParseState::valid, DateValue{iso_year, *month, *day}, {}};
  }
  auto calendar = temporal_format::calendar_at(parser_calendar, 0.0);
  if (!calendar) return failure(ParseState::invalid, "invalid_date");
  const auto moment = calendar_date(**calendar, year, *month, *day);
  if (!moment) return failure(ParseState::invalid, "invalid_date");

  const temporal_format::IsoDateTime iso = temporal_format::iso_date_time_at(*moment);
  if (iso.year < 1 || iso.year > 9999) return failure(ParseState::invalid, "date_out_of_range");
  return {ParseState::valid, DateValue{iso.year, iso.month, iso.day}, {}};
}

}  // namespace temporal_input
