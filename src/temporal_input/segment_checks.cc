/*
 * Reads dates and times whose fields arrive as separate segments. Each segment passes a digit
 * check or a name check that must consume it whole, and the text read is stored under its field in
 * a map. The first failure ends the call, so the order of the checks decides which problem is
 * reported. Only the form of a segment is judged here, not whether the numbers make a real date or
 * time.
 */
#include "i18n_common/direction_marks.h"
#include "temporal_input/input_text.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

// Upper limits rather than exact widths, so a shorter year or a one-digit day is accepted too.
constexpr std::size_t year_digits = 5;
constexpr std::size_t other_digits = 2;

// A name segment: bidi controls refused, direction marks dropped, then `match` must take it all.
template <class Match>
std::expected<std::string, FieldScanError> check_name_segment(std::string_view segment, Match&& match,
                                                              std::string_view trailing_reason) {
  if (has_bidi_control(segment)) return std::unexpected(bidi_control_error);
  const std::string text = i18n_common::strip_direction_marks(segment);
  // The matcher's rest is a view into the local text, so it is examined here and only the owned
  // string leaves the function.
  auto read = match(std::string_view(text));
  if (!read) return std::unexpected(read.error());
  if (!read->rest.empty()) return std::unexpected(FieldScanError{ParseState::invalid, trailing_reason});
  return std::move(read->text);
}

}  // namespace

std::expected<std::string, FieldScanError> check_numeric_segment(std::string_view segment, const LocaleDigits& digits,
                                                                 std::size_t max_digits) {
  if (has_bidi_control(segment)) return std::unexpected(bidi_control_error);
  const std::string text = i18n_common::strip_direction_marks(segment);
  auto read = scan_digit_field(text, digits, max_digits);
  if (!read) return std::unexpected(read.error());
  // Whatever the digit scan leaves unread makes the whole segment invalid. With ASCII digits, "7a"
  // reads "7", leaves "a" and is refused.
  if (!read->rest.empty()) return std::unexpected(FieldScanError{ParseState::invalid, "foreign_or_invalid_digit"});
  return std::move(read->text);
}

// Segments are checked as year, month, day whatever order the layout shows them in, so a bad year
// hides a bad day. A map is returned only when all three were read.
std::expected<TemporalFieldMap, FieldScanError> check_date_segments(const TemporalInputLayout& layout,
                                                                    const LocaleDigits& digits, std::string_view year,
                                                                    std::string_view month, std::string_view day) {
  TemporalFieldMap fields;
  auto year_text = check_numeric_segment(year, digits, year_digits);
  if (!year_text) return std::unexpected(year_text.error());
  fields[TemporalField::year] = std::move(*year_text);

  // A whole month name first, since a numeric layout may write a month otherwise (Dzongkha's
  // December "12"); then digits, which every layout takes. A spelled-out layout reports what is
  // wrong with the name, a numeric one what is wrong with the digits.
  auto month_text = check_name_segment(
      month, [&](std::string_view text) { return match_month_name(layout.month_names, text); },
      "trailing_month_input");
  if (!month_text) {
    // Saved before the digit attempt overwrites month_text, since the name's error may still be
    // the one to report.
    const FieldScanError name_error = month_text.error();
    month_text = check_numeric_segment(month, digits, other_digits);
    // In a spelled-out layout "3" fails as a name but passes as digits, while text that fails both
    // ways returns the name's error here. A numeric layout falls through to the check below with
    // the digits' error.
    if (!month_text && !layout.month_is_numeric) return std::unexpected(name_error);
  }
  if (!month_text) return std::unexpected(month_text.error());
  fields[TemporalField::month] = std::move(*month_text);

  auto day_text = check_numeric_segment(day, digits, other_digits);
  if (!day_text) return std::unexpected(day_text.error());
  fields[TemporalField::day] = std::move(*day_text);
  return fields;
}

std::expected<TemporalFieldMap, FieldScanError> check_time_segments(const TemporalInputLayout& layout,
                                                                    const LocaleDigits& digits, std::string_view hour,
                                                                    std::string_view minute,
                                                                    std::optional<std::string_view> second,
                                                                    std::optional<std::string_view> day_period) {
  TemporalFieldMap fields;
  // The hour comes before the minute, so when both are wrong the hour's error is returned.
  for (const auto& [field, segment] :
       {std::pair{TemporalField::hour, hour}, std::pair{TemporalField::minute, minute}}) {
    auto text = check_numeric_segment(segment, digits, other_digits);
    if (!text) return std::unexpected(text.error());
    fields[field] = std::move(*text);
  }

  if (layout.has(TemporalField::second)) {
    // Only an absent segment is reported as missing. One that is present but empty goes on to the
    // digit check and gets that check's answer.
    if (!second) return std::unexpected(FieldScanError{ParseState::incomplete, "missing_second"});
    auto text = check_numeric_segment(*second, digits, other_digits);
    if (!text) return std::unexpected(text.error());
    fields[TemporalField::second] = std::move(*text);
  } else if (second && !second->empty()) {
    // An empty segment counts as absent when the layout has no seconds, so a caller may pass an
    // empty string for it. The day period below follows the same rule.
    return std::unexpected(FieldScanError{ParseState::invalid, "unexpected_second"});
  }

  if (layout.has(TemporalField::day_period)) {
    if (!day_period) return std::unexpected(FieldScanError{ParseState::incomplete, "missing_day_period"});
    auto text = check_name_segment(
        *day_period, [&](std::string_view rest) { return match_day_period(layout.day_periods, rest); },
        "trailing_day_period_input");
    if (!text) return std::unexpected(text.error());
    // What is stored is the matcher's "am" or "pm", not the localised name that was typed.
    fields[TemporalField::day_period] = std::move(*text);
  } else if (day_period && !day_period->empty()) {
    return std::unexpected(FieldScanError{ParseState::invalid, "unexpected_day_period"});
  }
  return fields;
}

}  // namespace temporal_input
