/*
 * Turns the texts of an hour, minute and second into a 24-hour time, and joins a date result with
 * a time result. Fields are parsed in the order hour, minute, second and the first failure is
 * returned, so a missing hour is reported ahead of a bad minute. Range checks follow once the
 * three have parsed.
 */
#include <charconv>
#include <cstdint>

#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

TimeParseResult failure(ParseState state, std::string_view reason) { return {state, std::nullopt, reason}; }

// A whole text of ASCII digits up to 255.
std::optional<std::uint8_t> small_number(std::string_view text) {
  std::uint8_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "256" fails through error, "5a" because end stops at the "a", while "07" gives 7.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

TimeParseResult validate_time_fields(const TemporalFieldMap& fields, HourNumbering numbering) {
  const auto& hour_text = fields[TemporalField::hour];
  if (!hour_text) return failure(ParseState::incomplete, "missing_temporal_field");
  const auto hour = small_number(*hour_text);
  if (!hour) return failure(ParseState::invalid, "time_field_out_of_range");
  const auto& minute_text = fields[TemporalField::minute];
  if (!minute_text) return failure(ParseState::incomplete, "missing_temporal_field");
  const auto minute = small_number(*minute_text);
  if (!minute) return failure(ParseState::invalid, "time_field_out_of_range");
  const auto& second_text = fields[TemporalField::second];
  // A missing second counts as 0, but one that is present and does not parse still fails.
  const auto second = second_text ? small_number(*second_text) : std::optional<std::uint8_t>(0);
  if (!second) return failure(ParseState::invalid, "time_field_out_of_range");

  std::uint8_t hour_of_day = *hour;
  if (const auto& period = fields[TemporalField::day_period]) {
    const std::uint8_t first = numbering == HourNumbering::from_zero ? 0 : 1;
    if (*hour < first || *hour > 12) return failure(ParseState::invalid, "hour_out_of_range");
    // The remainder turns 12 into 0 before the afternoon is added: 12 with "pm" gives 12, 12 with
    // another period gives 0, 3 with "pm" gives 15.
    hour_of_day = static_cast<std::uint8_t>(*hour % 12 + (*period == "pm" ? 12 : 0));
  } else {
    const std::uint8_t last = numbering == HourNumbering::to_twenty_four ? 24 : 23;
    if (*hour > last) return failure(ParseState::invalid, "time_field_out_of_range");
    // Only 24 changes here, to 0; no day is carried.
    hour_of_day = static_cast<std::uint8_t>(*hour % 24);
  }
  // No leap second: formatting takes second 60, input does not.
  if (*minute > 59 || *second > 59) return failure(ParseState::invalid, "time_field_out_of_range");
  return {ParseState::valid, TimeValue{hour_of_day, *minute, *second, 0}, {}};
}

DateTimeParseResult join_datetime_results(const DateParseResult& date, const TimeParseResult& time) {
  // When both parts failed, the date's state and error are the ones reported.
  if (date.state != ParseState::valid) return {date.state, std::nullopt, date.error};
  if (time.state != ParseState::valid) return {time.state, std::nullopt, time.error};
  return {ParseState::valid, DateTimeValue{*date.value, *time.value}, {}};
}

}  // namespace temporal_input
