#pragma once
// The ICU date and time formatters behind every temporal operation: formatting a date, a time or
// a date-time, and deriving the input layout that a user types. Both must see the same
// formatter for the same locale and profile, so it is built in one place.
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "format_registry/format_registry.h"

namespace temporal_format {

enum class TemporalFieldSet : std::uint8_t { date, time_of_day, date_and_time };

struct TemporalFormatSpec {
  TemporalFieldSet fields = TemporalFieldSet::date;
  format_registry::TemporalLength length = format_registry::TemporalLength::short_;
  // A zone field after the time of a date-time: the specific non-location name, short ("z") or
  // long ("zzzz"). Only formatting shows one; the other field sets ignore it.
  format_registry::TimeZoneNameStyle zone = format_registry::TimeZoneNameStyle::none;
  // The era beside a date's year, where the locale's pattern shows none, and the year at full
  // width: a year before 1 is told from the year after it only by its era. Only formatting asks.
  bool era = false;
};

// A configured formatter, shared and never changed: ICU's const formatting methods work on a
// copy of the calendar, so several callers may format with it at once.
using TemporalFormatter = std::shared_ptr<const icu::SimpleDateFormat>;

// The formatter of a format locale (keywords kept: "ca", "nu", "hc") for a field set and length:
// dates in ICU's date style of that length; times in the best pattern for hour and minute
// (short) or hour, minute and second (medium, long) in the locale's hour cycle, or the one its
// "hc" keyword asks for (ICU's time styles ignore the keyword and add a zone at long); date-times
// as both joined by the locale's date-time pattern of that length, the time's best pattern
// then holding the zone field when one is asked for. The calendar is the one ICU
// resolves for the locale (its "ca" keyword, else the region's preferred one), made proleptic
// where it is Gregorian-based, in UTC. Built once per locale, field set and length and kept
// (bounded); what the pattern generator picks for it is kept apart (bounded too, some 500 bytes
// each), so that a formatter pushed out is built again without a generator, which costs several
// times the formatter. The error is ICU's error text.
std::expected<TemporalFormatter, std::string> temporal_formatter(const icu::Locale& locale, TemporalFormatSpec spec);

// The same formatter built for the caller alone and not kept, for work that reads it once (an
// input set-up derives its layout from it). What the pattern generator picks for it is taken
// from, and kept in, the cache of patterns that temporal_formatter builds from too.
std::expected<std::unique_ptr<icu::SimpleDateFormat>, std::string> build_temporal_formatter(const icu::Locale& locale,
                                                                                         TemporalFormatSpec spec);

// What a formatter holds in memory, as the formatter cache charges it: the object, its copy of
// the calendar's names (counted through their getters), its calendar, number formats and, where
// its pattern shows a zone, its zone formatter. Within a tenth of what the allocator hands out
// for one built and used.
std::size_t formatter_memory_size(const icu::SimpleDateFormat& formatter);

// What a calendar of a formatter's, cloned, holds in memory with its zone.
std::size_t calendar_memory_size(const icu::Calendar& calendar);

// A date-time of the proleptic Gregorian calendar with astronomical years (year 0 exists).
struct IsoDateTime {
  std::int32_t year = 1970;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  friend bool operator==(const IsoDateTime&, const IsoDateTime&) = default;
};

// The moment of `value` read as UTC, in ICU's milliseconds since 1970 (fractions of a
// millisecond dropped). Fields are taken as given: callers check their ranges.
UDate iso_moment(const IsoDateTime& value);

// The UTC date and time of day of an ICU moment (milliseconds below a second dropped).
IsoDateTime iso_date_time_at(UDate moment);

// `moment` written by `formatter`, as UTF-8. The error is ICU's error text.
std::expected<std::string, std::string> format_moment(const icu::DateFormat& formatter, UDate moment);

// A calendar of the formatter's kind at `moment`, proleptic and in UTC like the formatter's own,
// for reading and setting fields. The error is ICU's error text.
std::expected<std::unique_ptr<icu::Calendar>, std::string> calendar_at(const icu::DateFormat& formatter, UDate moment);
// The same from a calendar kept apart from its formatter.
std::expected<std::unique_ptr<icu::Calendar>, std::string> calendar_at(const icu::Calendar& calendar, UDate moment);

}  // namespace temporal_format
