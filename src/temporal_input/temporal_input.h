#pragma once
// Reading dates, times and date-times that people type in a localised form. The input syntax is
// never configured: it is read back from the formatter that formats the same profile, by
// formatting fixed samples and looking at the parts ICU reports (field order, separators,
// month and day-period names). Problems of a profile or of the locale data are diagnostics;
// problems of the typed text are parse results.
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "locale_value_frame/locale_value_frame.h"
#include "temporal_format/temporal_formatter.h"

namespace temporal_input {

using i18n_common::I18nDiagnostic;

// The ten characters (UTF-8) a locale writes for zero to nine.
using LocaleDigits = std::array<std::string, 10>;

// An editable field; the numbers are also the key order of a field map.
enum class TemporalField : std::uint8_t { year, month, day, hour, minute, second, day_period };
inline constexpr std::size_t kTemporalFieldCount = 7;

struct MonthNameEntry {
  std::string name;                  // direction marks removed
  std::vector<std::uint8_t> months;  // ordinal months of the calendar, in order of first appearance
  friend bool operator==(const MonthNameEntry&, const MonthNameEntry&) = default;
};

struct DayPeriodEntry {
  std::string name;  // direction marks removed
  bool is_pm = false;
  friend bool operator==(const DayPeriodEntry&, const DayPeriodEntry&) = default;
};

// How the layout numbers the hours where they differ from 1 to 12 with a day period and 0 to 23
// without: from 0 to 11 with a day period (hour cycle h11), or from 1 to 24 (h24, midnight 24).
enum class HourNumbering : std::uint8_t { usual, from_zero, to_twenty_four };

// What a formatted sample shows: the fields in order, the literal text around them (one more
// entry than fields, direction marks removed; inner entries never empty) and, where spelled out,
// the month names (byte order) and day-period names. A numeric month has names only when some
// month is written otherwise than in the locale's digits.
struct TemporalInputLayout {
  std::vector<TemporalField> fields;
  std::vector<std::string> separators;
  std::vector<MonthNameEntry> month_names;
  std::vector<DayPeriodEntry> day_periods;
  bool month_is_numeric = true;
  HourNumbering hour_numbering = HourNumbering::usual;
  bool has(TemporalField field) const;
  friend bool operator==(const TemporalInputLayout&, const TemporalInputLayout&) = default;
};

// ---- Profiles and their input modes ----

// The date profile `name`, which must declare input of `required` mode: the lookup's
// I18N_FORMAT_PROFILE_UNKNOWN, or I18N_DATE_INPUT_MODE.
std::expected<const format_registry::DateProfile*, I18nDiagnostic> date_input_mode(
    const format_registry::ProfileMap<format_registry::DateProfile>& profiles, std::string_view name,
    format_registry::TemporalInputMode required);
// I18N_TIME_INPUT_MODE without input, I18N_TEMPORAL_INPUT_MODE for the other mode.
std::expected<const format_registry::TimeProfile*, I18nDiagnostic> time_input_mode(
    const format_registry::ProfileMap<format_registry::TimeProfile>& profiles, std::string_view name,
    format_registry::TemporalInputMode required);
// I18N_DATETIME_INPUT_MODE without input, I18N_TEMPORAL_INPUT_MODE for the other mode.
std::expected<const format_registry::DateTimeProfile*, I18nDiagnostic> datetime_input_mode(
    const format_registry::ProfileMap<format_registry::DateTimeProfile>& profiles, std::string_view name,
    format_registry::TemporalInputMode required);

// The mode checks alone, for a profile already found under `name`.
std::expected<void, I18nDiagnostic> check_date_input_mode(const format_registry::DateProfile& profile, std::string_view name,
                                                          format_registry::TemporalInputMode required);
std::expected<void, I18nDiagnostic> check_time_input_mode(const format_registry::TimeProfile& profile, std::string_view name,
                                                          format_registry::TemporalInputMode required);
std::expected<void, I18nDiagnostic> check_datetime_input_mode(const format_registry::DateTimeProfile& profile,
                                                              std::string_view name,
                                                              format_registry::TemporalInputMode required);

// ---- The parser formatters: the formatters of the profile kinds, never with a zone ----

// I18N_FORMAT_DATA "could not construct date parser profile {}: {}" when ICU refuses.
std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_date_parser(const icu::Locale& locale,
                                                                                    format_registry::TemporalLength length,
                                                                                    std::string_view profile_name);
std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_time_parser(const icu::Locale& locale,
                                                                                    format_registry::TemporalLength length,
                                                                                    std::string_view profile_name);
std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_datetime_parser(
    const icu::Locale& locale, format_registry::TemporalLength length, std::string_view profile_name);

// Dates are typed as year, month and day alone: calendars that need an era or leap months to
// tell days apart are refused with I18N_DATE_INPUT_CALENDAR (for date-time profiles too).
std::expected<void, I18nDiagnostic> check_date_input_calendar(const icu::DateFormat& parser,
                                                              std::string_view profile_name);

// ---- Layouts ----

// One part of a formatted value: ICU's UDateFormatField and its UTF-8 byte range.
struct FormattedPart {
  std::int32_t field = 0;
  std::size_t start = 0;
  std::size_t end = 0;
};
struct FormattedParts {
  std::string text;
  std::vector<FormattedPart> parts;
};

// `moment` formatted with its parts, in ICU's order; I18N_TEMPORAL_INPUT_DATA "could not inspect
// temporal parts" when ICU fails.
std::expected<FormattedParts, I18nDiagnostic> format_to_parts(const icu::DateFormat& formatter, UDate moment);

// Every character of `text` is one of the locale's digits.
bool all_locale_digits(std::string_view text, const LocaleDigits& digits);

// The layout of a formatted sample, name lists empty. Era text stays inside a separator; any
// other field than the seven is I18N_TEMPORAL_INPUT_UNSUPPORTED naming its part ("weekday").
std::expected<TemporalInputLayout, I18nDiagnostic> inspect_temporal_profile(const FormattedParts& sample,
                                                                            const LocaleDigits& digits,
                                                                            std::string_view profile_name);

// The text of the first part showing `field` (direction marks removed), or nothing.
std::expected<std::optional<std::string>, I18nDiagnostic> find_part_text(const icu::DateFormat& formatter, UDate moment,
                                                                         TemporalField field);

// I18N_TEMPORAL_INPUT_UNSUPPORTED "temporal profile {} did not resolve the required fields".
std::expected<void, I18nDiagnostic> check_required_temporal_fields(std::span<const TemporalField> fields,
                                                                   std::span<const TemporalField> required,
                                                                   std::string_view profile_name);

// The month names of every day of ISO 2024 as the date (or date-time) parser writes them.
std::expected<std::vector<MonthNameEntry>, I18nDiagnostic> collect_date_sample_parts(const icu::DateFormat& parser);
std::expected<std::vector<MonthNameEntry>, I18nDiagnostic> collect_datetime_sample_parts(const icu::DateFormat& parser);
// The day-period names of 01:05:09 (am) and 13:05:09 (pm), the second only when it differs.
std::expected<std::vector<DayPeriodEntry>, I18nDiagnostic> inspect_time_parts(const icu::DateFormat& parser);
std::expected<std::vector<DayPeriodEntry>, I18nDiagnostic> inspect_datetime_parts(const icu::DateFormat& parser);

// ---- Everything an input operation reads against ----

enum class TemporalKind : std::uint8_t { date, time, datetime };

struct TemporalInputSetup {
  LocaleDigits digits;
  // The parser formatter's calendar (proleptic, in UTC), which typed dates are checked against.
  // The formatter itself only serves to derive the layout and is not kept.
  std::unique_ptr<const icu::Calendar> calendar;
  TemporalInputLayout layout;  // with its name lists
};

// The input set-up of a profile of `kind` and `length` for a parsed format locale, in this
// order: the locale's digits (load_number_parser_data), the parser formatter, the calendar
// restriction (dates and date-times), the sample's layout, the fields the kind and mode
// require, the month and day-period names. A set-up is derived once per locale, kind and length
// and kept (bounded); the answers equal a fresh derivation's. A hit reads nothing else: no
// formatter is looked up.
std::expected<std::shared_ptr<const TemporalInputSetup>, I18nDiagnostic> prepare_temporal_input(
    const icu::Locale& locale, TemporalKind kind, format_registry::TemporalInputMode mode, format_registry::TemporalLength length,
    std::string_view profile_name);

// ---- Reading typed text against a layout ----

using locale_value_frame::ParseState;
using locale_value_frame::parse_state_text;

// Why typed text cannot be read: incomplete, invalid or ambiguous, with a snake-case reason.
struct FieldScanError {
  ParseState state = ParseState::invalid;
  std::string_view reason;
  friend bool operator==(const FieldScanError&, const FieldScanError&) = default;
};

// The text read for each field: ASCII digits (the locale's translated), a month number, or
// "am"/"pm" for the day period.
struct TemporalFieldMap {
  std::array<std::optional<std::string>, kTemporalFieldCount> texts;
  std::optional<std::string>& operator[](TemporalField field) { return texts[static_cast<std::size_t>(field)]; }
  const std::optional<std::string>& operator[](TemporalField field) const {
    return texts[static_cast<std::size_t>(field)];
  }
  friend bool operator==(const TemporalFieldMap&, const TemporalFieldMap&) = default;
};

// A field read from the front of a text, and the text after it.
struct FieldRead {
  std::string text;
  std::string_view rest;
};

// At most `max_digits` of the locale's digits (and only those) from the front of `text`.
std::expected<FieldRead, FieldScanError> scan_digit_field(std::string_view text, const LocaleDigits& digits,
                                                          std::size_t max_digits);
// The longest month name that begins `text`: its month number, unless it names several months.
std::expected<FieldRead, FieldScanError> match_month_name(std::span<const MonthNameEntry> names, std::string_view text);
// The month of a numeric layout: a whole name (one no locale digit follows) of `names` first, which
// hold the months the locale writes otherwise than in its digits, then at most two digits.
std::expected<FieldRead, FieldScanError> read_numeric_month(std::span<const MonthNameEntry> names,
                                                            std::string_view text, const LocaleDigits& digits);
// The longest day-period name that begins `text`: "am" or "pm".
std::expected<FieldRead, FieldScanError> match_day_period(std::span<const DayPeriodEntry> periods,
                                                          std::string_view text);

// One typed text read against the layout, separators and fields from left to right. In
// separators a space, U+00A0 and U+202F stand for one another (people type a plain space where
// CLDR writes the others); everything else compares byte for byte.
std::expected<TemporalFieldMap, FieldScanError> scan_strict_date_text(const TemporalInputLayout& layout,
                                                                      std::string_view input,
                                                                      const LocaleDigits& digits);

// A segment of locale digits only, at most `max_digits` of them; the ASCII digits.
std::expected<std::string, FieldScanError> check_numeric_segment(std::string_view segment, const LocaleDigits& digits,
                                                                 std::size_t max_digits);
// Year, month (digits, or a name where the layout spells months out) and day segments.
std::expected<TemporalFieldMap, FieldScanError> check_date_segments(const TemporalInputLayout& layout,
                                                                    const LocaleDigits& digits, std::string_view year,
                                                                    std::string_view month, std::string_view day);
// Hour, minute, second and day-period segments; second and day period may be absent.
std::expected<TemporalFieldMap, FieldScanError> check_time_segments(const TemporalInputLayout& layout,
                                                                    const LocaleDigits& digits, std::string_view hour,
                                                                    std::string_view minute,
                                                                    std::optional<std::string_view> second,
                                                                    std::optional<std::string_view> day_period);

// ---- Judging the values and writing the result ----

struct DateValue {
  std::int32_t year = 1;  // ISO
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  friend bool operator==(const DateValue&, const DateValue&) = default;
};
struct TimeValue {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  friend bool operator==(const TimeValue&, const TimeValue&) = default;
};
struct DateTimeValue {
  DateValue date;
  TimeValue time;
  friend bool operator==(const DateTimeValue&, const DateTimeValue&) = default;
};

// A value when the state is valid, else the reason.
template <class Value>
struct TemporalParseResult {
  ParseState state = ParseState::valid;
  std::optional<Value> value;
  std::string_view error;
  friend bool operator==(const TemporalParseResult&, const TemporalParseResult&) = default;
};
using DateParseResult = TemporalParseResult<DateValue>;
using TimeParseResult = TemporalParseResult<TimeValue>;
using DateTimeParseResult = TemporalParseResult<DateTimeValue>;

template <class Value>
TemporalParseResult<Value> scan_failure(const FieldScanError& error) {
  return {error.state, std::nullopt, error.reason};
}

// The fields as a date of the parser's calendar (a two-digit year expanded from
// `two_digit_year_start`, a year of that calendar too), converted to an ISO date.
DateParseResult validate_date_fields(const TemporalFieldMap& fields, std::optional<std::int32_t> two_digit_year_start,
                                     const icu::Calendar& calendar);
// The fields as a time of day; with a day period the hour runs 1 to 12, else 0 to 23. The hour
// the layout shows is read too: 0 with a day period where it numbers from zero, 24 (midnight)
// where it numbers to twenty-four.
TimeParseResult validate_time_fields(const TemporalFieldMap& fields, HourNumbering numbering);
// The date's failure first, then the time's.
DateTimeParseResult join_datetime_results(const DateParseResult& date, const TimeParseResult& time);

// Compact JSON {"state","value","error"}: value null unless valid, error null when valid.
std::string write_date_parse_value(const DateParseResult& result);
std::string write_time_parse_value(const TimeParseResult& result);
std::string write_datetime_parse_value(const DateTimeParseResult& result);

// ---- The six input operations of a catalog's format registry ----
// Each runs the locale-value frame (the profile, its input mode, the format locale:
// I18N_FORMAT_LOCALE), takes the input set-up, reads the input and returns the result JSON. Only problems of the
// profile, locale, data, calendar or layout are diagnostics; whatever was typed gives a result.

std::expected<std::string, I18nDiagnostic> parse_date_json(const format_registry::FormatRegistrySpec& registry,
                                                           std::string_view locale, std::string_view profile,
                                                           std::string_view input);
std::expected<std::string, I18nDiagnostic> parse_time_json(const format_registry::FormatRegistrySpec& registry,
                                                           std::string_view locale, std::string_view profile,
                                                           std::string_view input);
std::expected<std::string, I18nDiagnostic> parse_datetime_json(const format_registry::FormatRegistrySpec& registry,
                                                               std::string_view locale, std::string_view profile,
                                                               std::string_view input);

struct DateSegments {
  std::string_view year;
  std::string_view month;
  std::string_view day;
};
struct TimeSegments {
  std::string_view hour;
  std::string_view minute;
  std::optional<std::string_view> second;
  std::optional<std::string_view> day_period;
};

std::expected<std::string, I18nDiagnostic> parse_date_segments_json(const format_registry::FormatRegistrySpec& registry,
                                                                    std::string_view locale, std::string_view profile,
                                                                    const DateSegments& segments);
std::expected<std::string, I18nDiagnostic> parse_time_segments_json(const format_registry::FormatRegistrySpec& registry,
                                                                    std::string_view locale, std::string_view profile,
                                                                    const TimeSegments& segments);
std::expected<std::string, I18nDiagnostic> parse_datetime_segments_json(const format_registry::FormatRegistrySpec& registry,
                                                                        std::string_view locale,
                                                                        std::string_view profile,
                                                                        const DateSegments& date,
                                                                        const TimeSegments& time);

}  // namespace temporal_input
