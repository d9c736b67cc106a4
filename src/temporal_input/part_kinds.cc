/*
 * Classifies ICU's date-format field numbers for input: an editable field, an era, literal text or
 * something unsupported. A compile-time table holds the answers and a bounds-checked lookup
 * returns them. An entry is tied to its ICU field by position alone, so inserting, dropping or
 * reordering one shifts the meaning of those after it.
 */
#include "temporal_input/part_kinds.h"

#include <unicode/udat.h>

#include <array>

namespace temporal_input {
namespace {

constexpr PartKind field(std::string_view value, TemporalField field) { return {value, PartRole::field, field}; }
// The field member keeps its default, year, which means nothing here. Callers must look at the
// role first: the weekday entry also carries year.
constexpr PartKind unsupported(std::string_view value) { return {value, PartRole::unsupported}; }

// Stands for ICU's four hour fields, which count 1 to 24, 0 to 23, 1 to 12 and 0 to 11. The kind
// therefore does not tell which numbering a sample uses; that needs the ICU field number itself.
constexpr PartKind hour = field("hour", TemporalField::hour);
constexpr PartKind day_period = field("dayPeriod", TemporalField::day_period);
// Shared by the format and the standalone month, so both forms fill the same editable field.
constexpr PartKind month = field("month", TemporalField::month);
constexpr PartKind weekday = unsupported("weekday");
constexpr PartKind zone = unsupported("timeZoneName");
constexpr PartKind quarter = unsupported("quarter");

// Indexed by UDateFormatField.
constexpr std::array<PartKind, UDAT_FIELD_COUNT> part_kinds = {
    PartKind{"era", PartRole::era},          // UDAT_ERA_FIELD
    field("year", TemporalField::year),      // UDAT_YEAR_FIELD
    month,                                   // UDAT_MONTH_FIELD
    field("day", TemporalField::day),        // UDAT_DATE_FIELD
    hour,                                    // UDAT_HOUR_OF_DAY1_FIELD
    hour,                                    // UDAT_HOUR_OF_DAY0_FIELD
    field("minute", TemporalField::minute),  // UDAT_MINUTE_FIELD
    field("second", TemporalField::second),  // UDAT_SECOND_FIELD
    unsupported("fractionalSecond"),         // UDAT_FRACTIONAL_SECOND_FIELD
    weekday,                                 // UDAT_DAY_OF_WEEK_FIELD
    unsupported("dayOfYear"),                // UDAT_DAY_OF_YEAR_FIELD
    unsupported("dayOfWeekInMonth"),         // UDAT_DAY_OF_WEEK_IN_MONTH_FIELD
    unsupported("weekOfYear"),               // UDAT_WEEK_OF_YEAR_FIELD
    unsupported("weekOfMonth"),              // UDAT_WEEK_OF_MONTH_FIELD
    day_period,                              // UDAT_AM_PM_FIELD
    hour,                                    // UDAT_HOUR1_FIELD
    hour,                                    // UDAT_HOUR0_FIELD
    zone,                                    // UDAT_TIMEZONE_FIELD
    unsupported("yearOfWeek"),               // UDAT_YEAR_WOY_FIELD
    weekday,                                 // UDAT_DOW_LOCAL_FIELD
    unsupported("extendedYear"),             // UDAT_EXTENDED_YEAR_FIELD
    unsupported("julianDay"),                // UDAT_JULIAN_DAY_FIELD
    unsupported("millisecondsInDay"),        // UDAT_MILLISECONDS_IN_DAY_FIELD
    zone,                                    // UDAT_TIMEZONE_RFC_FIELD
    zone,                                    // UDAT_TIMEZONE_GENERIC_FIELD
    weekday,                                 // UDAT_STANDALONE_DAY_FIELD
    month,                                   // UDAT_STANDALONE_MONTH_FIELD
    quarter,                                 // UDAT_QUARTER_FIELD
    quarter,                                 // UDAT_STANDALONE_QUARTER_FIELD
    zone,                                    // UDAT_TIMEZONE_SPECIAL_FIELD
    unsupported("yearName"),                 // UDAT_YEAR_NAME_FIELD
    zone,                                    // UDAT_TIMEZONE_LOCALIZED_GMT_OFFSET_FIELD
    zone,                                    // UDAT_TIMEZONE_ISO_FIELD
    zone,                                    // UDAT_TIMEZONE_ISO_LOCAL_FIELD
    unsupported("relatedYear"),              // UDAT_RELATED_YEAR_FIELD
    day_period,                              // UDAT_AM_PM_MIDNIGHT_NOON_FIELD
    day_period,                              // UDAT_FLEXIBLE_DAY_PERIOD_FIELD
    PartKind{"literal", PartRole::literal},  // UDAT_TIME_SEPARATOR_FIELD: punctuation
};

}  // namespace

// The returned copy holds a view of a string literal, so its name stays valid for the life of the
// program.
PartKind part_kind(std::int32_t icu_field) {
  // A number outside the table, such as -1 or UDAT_FIELD_COUNT itself, yields an unsupported part
  // named "unknown" instead of an out-of-range read. The last usable index is UDAT_FIELD_COUNT -
  // 1.
  if (icu_field < 0 || static_cast<std::size_t>(icu_field) >= part_kinds.size()) return unsupported("unknown");
  return part_kinds[static_cast<std::size_t>(icu_field)];
}

}  // namespace temporal_input
