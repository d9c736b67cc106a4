/*
 * Parses typed dates, times and date-times, given either as one text or as separate segments, into
 * result JSON. Each public function picks a kind and a mode; input_method then checks the
 * profile's mode, obtains the shared input set-up and calls the function's own reader. The reader
 * scans the input into a field map, validates the map and writes the outcome. Bad user input
 * travels inside the JSON as a parse state, whereas profile, locale and set-up failures come back
 * as the diagnostic of Result.
 */
#include "locale_value_frame/locale_value_frame.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

using format_registry::DateProfile;
using format_registry::DateTimeProfile;
using format_registry::TemporalInputMode;
using format_registry::TimeProfile;
using Result = std::expected<std::string, I18nDiagnostic>;
using Setup = std::shared_ptr<const TemporalInputSetup>;

// Typed times can only be unfinished or wrong.
TimeParseResult time_scan_failure(const FieldScanError& error) {
  // Any state other than incomplete is folded into invalid, and the reason is kept as it is.
  return {error.state == ParseState::incomplete ? ParseState::incomplete : ParseState::invalid, std::nullopt,
          error.reason};
}

// A scan failure becomes a parse result here and skips validation, so the caller can write either
// outcome the same way. The calendar belongs to the shared set-up and is only lent for the
// validation.
DateParseResult read_date(const std::expected<TemporalFieldMap, FieldScanError>& fields, const Setup& setup,
                          std::optional<std::int32_t> two_digit_year_start) {
  if (!fields) return scan_failure<DateValue>(fields.error());
  return validate_date_fields(*fields, two_digit_year_start, *setup->calendar);
}

// Needs no calendar, but does need the layout's hour numbering, because the same typed hour can be
// valid under one numbering and not under another.
TimeParseResult read_time(const std::expected<TemporalFieldMap, FieldScanError>& fields, const Setup& setup) {
  if (!fields) return time_scan_failure(fields.error());
  return validate_time_fields(*fields, setup->layout.hour_numbering);
}

// Both halves are validated even if one of them fails, and join_datetime_results combines the two
// outcomes. Both read the same field map, so one scan serves them.
DateTimeParseResult read_datetime(const std::expected<TemporalFieldMap, FieldScanError>& fields, const Setup& setup,
                                  std::optional<std::int32_t> two_digit_year_start) {
  if (!fields) return scan_failure<DateTimeValue>(fields.error());
  return join_datetime_results(validate_date_fields(*fields, two_digit_year_start, *setup->calendar),
                               validate_time_fields(*fields, setup->layout.hour_numbering));
}

// Shared by time and date-time input, so both check time segments by the same rules.
std::expected<TemporalFieldMap, FieldScanError> time_segments(const TemporalInputSetup& setup,
                                                              const TimeSegments& time) {
  return check_time_segments(setup.layout, setup.digits, time.hour, time.minute, time.second, time.day_period);
}

// The date's segments, then the time's; a failure of the date's wins.
std::expected<TemporalFieldMap, FieldScanError> datetime_segments(const TemporalInputSetup& setup,
                                                                  const DateSegments& date, const TimeSegments& time) {
  // Both halves are checked against the full date-time layout, each passing only its own segments.
  auto date_fields = check_date_segments(setup.layout, setup.digits, date.year, date.month, date.day);
  auto time_fields = time_segments(setup, time);
  if (!date_fields) return date_fields;
  if (!time_fields) return time_fields;
  // The maps are merged slot by slot into the date's map. A slot the time left empty is not
  // copied, so it can't wipe out a date text: year, month and day from one side and hour and
  // minute from the other end up as five texts in one map.
  for (std::size_t field = 0; field < kTemporalFieldCount; ++field) {
    if (time_fields->texts[field]) date_fields->texts[field] = std::move(time_fields->texts[field]);
  }
  return date_fields;
}

// The frame for a profile of `kind` that must declare `mode` input (`check_mode`); then the
// input set-up, and `read(profile, setup)` gives the result JSON.
template <class Profile, class CheckMode, class Read>
Result input_method(locale_value_frame::OperationKind kind_word, TemporalKind kind,
                    const format_registry::ProfileMap<Profile>& profiles, std::string_view locale,
                    std::string_view profile, TemporalInputMode mode, CheckMode check_mode, Read&& read) {
  // The first lambda refuses a profile of the wrong mode, the second does the reading. The readers
  // dereference found.input, so the mode check has to pass before the second one runs.
  return locale_value_frame::run_locale_value(
      kind_word, profiles, profile, locale, [&](const Profile& found) { return check_mode(found, profile, mode); },
      [&](const Profile& found, const icu::Locale& parsed) -> Result {
        // The length comes from the profile found, not from the caller. The local shared pointer
        // keeps the set-up alive until read returns, even if the cache lets go of it meanwhile.
        const auto setup = prepare_temporal_input(parsed, kind, mode, found.length, profile);
        if (!setup) return std::unexpected(setup.error());
        return read(found, *setup);
      });
}

// Fixes everything that is particular to dates: the registry's date map, the date mode check and
// the words used for the kind. The reader receives the profile too, because it needs the start
// year for two-digit years.
template <class Read>
Result date_method(const format_registry::FormatRegistrySpec& registry, std::string_view locale, std::string_view profile,
                   TemporalInputMode mode, Read&& read) {
  return input_method({"date", "date parser"}, TemporalKind::date, registry.date, locale, profile, mode,
                      check_date_input_mode, read);
}

template <class Read>
Result time_method(const format_registry::FormatRegistrySpec& registry, std::string_view locale, std::string_view profile,
                   TemporalInputMode mode, Read&& read) {
  // Times have no year to complete, so the profile is dropped here and time readers take the
  // set-up alone.
  return input_method({"time", "time parser"}, TemporalKind::time, registry.time, locale, profile, mode,
                      check_time_input_mode, [&](const TimeProfile&, const Setup& setup) { return read(setup); });
}

// Like dates, date-time readers get the profile for its two-digit year start.
template <class Read>
Result datetime_method(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                       std::string_view profile, TemporalInputMode mode, Read&& read) {
  return input_method({"datetime", "datetime parser"}, TemporalKind::datetime, registry.datetime, locale, profile, mode,
                      check_datetime_input_mode, read);
}

}  // namespace

// The input must follow the profile's layout as one text, so the profile has to declare
// strict_text; a profile for segments is refused with a diagnostic before the input is scanned.
Result parse_date_json(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                       std::string_view profile, std::string_view input) {
  return date_method(registry, locale, profile, TemporalInputMode::strict_text,
                     [&](const DateProfile& found, const Setup& setup) {
                       const auto fields = scan_strict_date_text(setup->layout, input, setup->digits);
                       return write_date_parse_value(read_date(fields, setup, found.input->two_digit_year_start));
                     });
}

Result parse_date_segments_json(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                                std::string_view profile, const DateSegments& segments) {
  return date_method(
      registry, locale, profile, TemporalInputMode::segments, [&](const DateProfile& found, const Setup& setup) {
        // Segments arrive already split by field, so no separators are matched; the layout and
        // digits are still needed to check each one.
        const auto fields =
            check_date_segments(setup->layout, setup->digits, segments.year, segments.month, segments.day);
        return write_date_parse_value(read_date(fields, setup, found.input->two_digit_year_start));
      });
}

Result parse_time_json(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                       std::string_view profile, std::string_view input) {
  return time_method(registry, locale, profile, TemporalInputMode::strict_text, [&](const Setup& setup) {
    // The strict scanner is driven by the layout it is given, so the one used for dates reads
    // times as well.
    return write_time_parse_value(read_time(scan_strict_date_text(setup->layout, input, setup->digits), setup));
  });
}

// Differs from parse_time_json only in the required mode and in how the field map is made;
// validation and output are the same.
Result parse_time_segments_json(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                                std::string_view profile, const TimeSegments& segments) {
  return time_method(registry, locale, profile, TemporalInputMode::segments, [&](const Setup& setup) {
    return write_time_parse_value(read_time(time_segments(*setup, segments), setup));
  });
}

Result parse_datetime_json(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                           std::string_view profile, std::string_view input) {
  return datetime_method(
      registry, locale, profile, TemporalInputMode::strict_text, [&](const DateTimeProfile& found, const Setup& setup) {
        // The date and the time are scanned in a single pass over the combined layout, including
        // the separator between them.
        const auto fields = scan_strict_date_text(setup->layout, input, setup->digits);
        return write_datetime_parse_value(read_datetime(fields, setup, found.input->two_digit_year_start));
      });
}

Result parse_datetime_segments_json(const format_registry::FormatRegistrySpec& registry, std::string_view locale,
                                    std::string_view profile, const DateSegments& date, const TimeSegments& time) {
  return datetime_method(
      registry, locale, profile, TemporalInputMode::segments, [&](const DateTimeProfile& found, const Setup& setup) {
        // A date segment failure hides a time segment failure, so the user is told about the date
        // first. Once merged, the fields take the same path as scanned text.
        const auto fields = datetime_segments(*setup, date, time);
        return write_datetime_parse_value(read_datetime(fields, setup, found.input->two_digit_year_start));
      });
}

}  // namespace temporal_input
