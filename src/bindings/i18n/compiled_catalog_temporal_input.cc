/*
 * Adapts converted arguments to the date, time and date-time parsers. The bodies read arguments by
 * fixed index, so the indexes must follow each method's parameter order. Some pass on a single
 * input text; the others gather runs of neighbouring arguments into segment structs through two
 * helpers. The parser's JSON or diagnostic is returned unchanged.
 */
#include "bindings/i18n/compiled_catalog_temporal_input.h"

#include "temporal_input/temporal_input.h"

namespace bindings {
namespace {

using Result = std::expected<std::string, i18n_common::I18nDiagnostic>;

// Every input method takes the locale and the profile first.
temporal_input::DateSegments date_segments(const ConvertedArguments& arguments) {
  // Year, month and day always sit at 2, 3 and 4, straight after the profile.
  return {arguments.text(2), arguments.text(3), arguments.text(4)};
}

// `first` is the index of the hour. The second and the day period may be None or omitted, so they
// are read with optional_text; text() would throw on an absent value.
temporal_input::TimeSegments time_segments(const ConvertedArguments& arguments, std::size_t first) {
  return {arguments.text(first), arguments.text(first + 1), arguments.optional_text(first + 2),
          arguments.optional_text(first + 3)};
}

}  // namespace

Result parse_date_json_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return temporal_input::parse_date_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

Result parse_time_json_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return temporal_input::parse_time_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

Result parse_datetime_json_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return temporal_input::parse_datetime_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

Result parse_date_segments_json_body(const format_registry::FormatRegistrySpec& registry,
                                     const ConvertedArguments& arguments) {
  return temporal_input::parse_date_segments_json(registry, arguments.text(0), arguments.text(1),
                                                  date_segments(arguments));
}

Result parse_time_segments_json_body(const format_registry::FormatRegistrySpec& registry,
                                     const ConvertedArguments& arguments) {
  // With no date before it, the time starts at 2: hour 2, minute 3, second 4, day period 5.
  return temporal_input::parse_time_segments_json(registry, arguments.text(0), arguments.text(1),
                                                  time_segments(arguments, 2));
}

Result parse_datetime_segments_json_body(const format_registry::FormatRegistrySpec& registry,
                                         const ConvertedArguments& arguments) {
  // The date fills 2 to 4, which moves the hour to 5 and the day period to 8.
  return temporal_input::parse_datetime_segments_json(registry, arguments.text(0), arguments.text(1),
                                                      date_segments(arguments), time_segments(arguments, 5));
}

}  // namespace bindings
