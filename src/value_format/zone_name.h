#pragma once
// The zone of a formatted date-time: an IANA identifier checked against ICU's table, and its
// specific non-location name at a moment (the daylight name where the zone keeps daylight time
// then), falling back as ICU's own formatter does to the localised GMT form, here of the offset
// the caller attached.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

namespace value_format {

// ICU's canonical system identifier of `time_zone`, or I18N_TIME_ZONE_DATA "ICU does not
// recognize IANA time-zone ID {}".
std::expected<icu::UnicodeString, i18n_common::I18nDiagnostic> resolve_time_zone(std::string_view time_zone);

// The name of the zone `canonical_id` at `epoch_seconds` in `style` (short or long);
// `offset_seconds` must lie within ±18 hours. The error is ICU's text.
std::expected<icu::UnicodeString, std::string> specific_zone_name(const icu::Locale& locale,
                                                                  const icu::UnicodeString& canonical_id,
                                                                  std::int32_t offset_seconds,
                                                                  std::int64_t epoch_seconds,
                                                                  format_registry::TimeZoneNameStyle style);

}  // namespace value_format
