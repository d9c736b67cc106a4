#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

using nelvo_i18n::TemporalInputMode;
using Setup = std::shared_ptr<const TemporalInputSetup>;

// Typed times can only be unfinished or wrong.
TimeParseResult time_scan_failure(const FieldScanError& error) {
  return {error.state == ParseState::incomplete ? ParseState::incomplete : ParseState::invalid, std::nullopt,
          error.reason};
}

DateParseResult read_date(const std::expected<TemporalFieldMap, FieldScanError>& fields, const Setup& setup,
                          std::optional<std::int32_t> two_digit_year_start) {
  if (!fields) return scan_failure<DateValue>(fields.error());
  return validate_date_fields(*fields, two_digit_year_start, *setup->parser);
}

TimeParseResult read_time(const std::expected<TemporalFieldMap, FieldScanError>& fields) {
  if (!fields) return time_scan_failure(fields.error());
  return validate_time_fields(*fields);
}

DateTimeParseResult read_datetime(const std::expected<TemporalFieldMap, FieldScanError>& fields, const Setup& setup,
                                  std::optional<std::int32_t> two_digit_year_start) {
  if (!fields) return scan_failure<DateTimeValue>(fields.error());
  return join_datetime_results(validate_date_fields(*fields, two_digit_year_start, *setup->parser),
                               validate_time_fields(*fields));
}

// The date's segments, then the time's; a failure of the date's wins.
std::expected<TemporalFieldMap, FieldScanError> datetime_segments(const TemporalInputSetup& setup,
                                                                  const DateSegments& date, const TimeSegments& time) {
  auto date_fields = check_date_segments(setup.layout, setup.digits, date.year, date.month, date.day);
  auto time_fields =
      check_time_segments(setup.layout, setup.digits, time.hour, time.minute, time.second, time.day_period);
  if (!date_fields) return date_fields;
  if (!time_fields) return time_fields;
  for (std::size_t field = 0; field < kTemporalFieldCount; ++field) {
    if (time_fields->texts[field]) date_fields->texts[field] = std::move(time_fields->texts[field]);
  }
  return date_fields;
}

std::expected<TemporalFieldMap, FieldScanError> time_segments(const TemporalInputSetup& setup,
                                                              const TimeSegments& time) {
  return check_time_segments(setup.layout, setup.digits, time.hour, time.minute, time.second, time.day_period);
}

}  // namespace

std::expected<std::string, I18nDiagnostic> parse_date_json(const nelvo_i18n::FormatRegistrySpec& registry,
                                                           std::string_view locale, std::string_view profile,
                                                           std::string_view input) {
  const auto found = date_input_mode(registry.date, profile, TemporalInputMode::strict_text);
  if (!found) return std::unexpected(found.error());
  const auto setup =
      prepare_temporal_input(locale, TemporalKind::date, TemporalInputMode::strict_text, (*found)->length, profile);
  if (!setup) return std::unexpected(setup.error());
  const auto fields = scan_strict_date_text((*setup)->layout, input, (*setup)->digits);
  return write_date_parse_value(read_date(fields, *setup, (*found)->input->two_digit_year_start));
}

std::expected<std::string, I18nDiagnostic> parse_date_segments_json(const nelvo_i18n::FormatRegistrySpec& registry,
                                                                    std::string_view locale, std::string_view profile,
                                                                    const DateSegments& segments) {
  const auto found = date_input_mode(registry.date, profile, TemporalInputMode::segments);
  if (!found) return std::unexpected(found.error());
  const auto setup =
      prepare_temporal_input(locale, TemporalKind::date, TemporalInputMode::segments, (*found)->length, profile);
  if (!setup) return std::unexpected(setup.error());
  const auto fields =
      check_date_segments((*setup)->layout, (*setup)->digits, segments.year, segments.month, segments.day);
  return write_date_parse_value(read_date(fields, *setup, (*found)->input->two_digit_year_start));
}

std::expected<std::string, I18nDiagnostic> parse_time_json(const nelvo_i18n::FormatRegistrySpec& registry,
                                                           std::string_view locale, std::string_view profile,
                                                           std::string_view input) {
  const auto found = time_input_mode(registry.time, profile, TemporalInputMode::strict_text);
  if (!found) return std::unexpected(found.error());
  const auto setup =
      prepare_temporal_input(locale, TemporalKind::time, TemporalInputMode::strict_text, (*found)->length, profile);
  if (!setup) return std::unexpected(setup.error());
  return write_time_parse_value(read_time(scan_strict_date_text((*setup)->layout, input, (*setup)->digits)));
}

std::expected<std::string, I18nDiagnostic> parse_time_segments_json(const nelvo_i18n::FormatRegistrySpec& registry,
                                                                    std::string_view locale, std::string_view profile,
                                                                    const TimeSegments& segments) {
  const auto found = time_input_mode(registry.time, profile, TemporalInputMode::segments);
  if (!found) return std::unexpected(found.error());
  const auto setup =
      prepare_temporal_input(locale, TemporalKind::time, TemporalInputMode::segments, (*found)->length, profile);
  if (!setup) return std::unexpected(setup.error());
  return write_time_parse_value(read_time(time_segments(**setup, segments)));
}

std::expected<std::string, I18nDiagnostic> parse_datetime_json(const nelvo_i18n::FormatRegistrySpec& registry,
                                                               std::string_view locale, std::string_view profile,
                                                               std::string_view input) {
  const auto found = datetime_input_mode(registry.datetime, profile, TemporalInputMode::strict_text);
  if (!found) return std::unexpected(found.error());
  const auto setup =
      prepare_temporal_input(locale, TemporalKind::datetime, TemporalInputMode::strict_text, (*found)->length, profile);
  if (!setup) return std::unexpected(setup.error());
  const auto fields = scan_strict_date_text((*setup)->layout, input, (*setup)->digits);
  return write_datetime_parse_value(read_datetime(fields, *setup, (*found)->input->two_digit_year_start));
}

std::expected<std::string, I18nDiagnostic> parse_datetime_segments_json(const nelvo_i18n::FormatRegistrySpec& registry,
                                                                        std::string_view locale,
                                                                        std::string_view profile,
                                                                        const DateSegments& date,
                                                                        const TimeSegments& time) {
  const auto found = datetime_input_mode(registry.datetime, profile, TemporalInputMode::segments);
  if (!found) return std::unexpected(found.error());
  const auto setup =
      prepare_temporal_input(locale, TemporalKind::datetime, TemporalInputMode::segments, (*found)->length, profile);
  if (!setup) return std::unexpected(setup.error());
  const auto fields = datetime_segments(**setup, date, time);
  return write_datetime_parse_value(read_datetime(fields, *setup, (*found)->input->two_digit_year_start));
}

}  // namespace temporal_input
