#pragma once
// A compiled catalog's locale-value formatting: one value, a caller's format locale and a named
// profile of the catalog's format registry give a localised text. Every operation runs the
// locale-value frame (profile, own argument check, locale, then its work) and returns the
// first failure as a diagnostic of a code and a message. Numbers stay exact decimals from the
// text to the output; every number shown is written by our own full-precision writer.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <expected>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "temporal_format/temporal_formatter.h"

namespace value_format {

using format_registry::FormatRegistrySpec;
using i18n_common::I18nDiagnostic;
using FormatResult = std::expected<std::string, I18nDiagnostic>;

// What every call names: the format locale as the caller wrote it and the profile's name.
struct ValueCall {
  std::string_view locale;
  std::string_view profile;
};

using temporal_format::IsoDateTime;

// The zone a date-time is shown in: an IANA identifier, its offset from UTC in seconds (east
// positive) and the moment, in seconds since 1970 UTC, whose names apply.
struct ZoneAt {
  std::string_view time_zone;
  std::int32_t offset_seconds = 0;
  std::int64_t epoch_seconds = 0;
};

// The date (year, month and day of `value`) in the profile's length, in the locale's calendar.
// The fields are checked first: I18N_DATE_VALUE "The {field} = {value} argument is out of range
// {min}..={max}" (years -9999 to 9999, proleptic, year 0 leap).
FormatResult format_date(const FormatRegistrySpec& registry, ValueCall call, const IsoDateTime& value);

// The time of day of `value` (its date is not shown); I18N_TIME_VALUE for hour, minute, second (60 allowed) and
// nanosecond out of range.
FormatResult format_time(const FormatRegistrySpec& registry, ValueCall call, const IsoDateTime& value);

// The date and time of `value` as given (never shifted by the offset), with the profile's zone
// name, if any, of `zone` at its moment; I18N_DATETIME_VALUE for the seven fields, then, only
// when a zone is shown, I18N_TIME_ZONE_DATA and I18N_TIME_ZONE_OFFSET.
FormatResult format_datetime(const FormatRegistrySpec& registry, ValueCall call, const IsoDateTime& value,
                             const ZoneAt& zone);

// The ratio `value` times 100 between the locale's percent affixes (the ratio 0.250 shows 25.0,
// 0.001 shows 0.1); "%" is U+066A under the numbering systems arab and arabext.
FormatResult format_percent(const FormatRegistrySpec& registry, ValueCall call, std::string_view value);

// The amount rounded half away from zero to the currency's standard fraction digits, shown with
// exactly that many, in the locale's currency pattern with the short symbol (the code itself
// where the locale has none). `currency` is checked before the locale.
FormatResult format_currency(const FormatRegistrySpec& registry, ValueCall call, std::string_view value,
                             std::string_view currency);

// The items, unchanged, joined by the locale's list patterns of the profile's kind and length.
FormatResult format_list(const FormatRegistrySpec& registry, ValueCall call, std::span<const std::string_view> items);

// The value in the unit's pattern of its plural category (visible fraction digits count) in the
// profile's width. `unit` is checked before the locale.
FormatResult format_unit(const FormatRegistrySpec& registry, ValueCall call, std::string_view value,
                         std::string_view unit);

// `value` days from now, numeric style only: a written "-" (also -0) takes the past pattern,
// anything else the future one; no sign is shown. `unit` must be "day", checked before the
// locale.
FormatResult format_relative_time(const FormatRegistrySpec& registry, ValueCall call, std::string_view value,
                                  std::string_view unit);

}  // namespace value_format
