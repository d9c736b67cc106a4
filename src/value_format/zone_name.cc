#include "value_format/zone_name.h"

#include <unicode/timezone.h>
#include <unicode/tzfmt.h>
#include <unicode/tznames.h>

#include <fmt/format.h>

#include <memory>

#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_numbers/locale_data_cache.h"
#include "unicode/debug_escape.h"

namespace value_format {
namespace {

// ICU's zone names and GMT formats of a locale; both are costly to build and safe to share.
struct ZoneNaming {
  std::unique_ptr<icu::TimeZoneNames> names;
  std::unique_ptr<icu::TimeZoneFormat> gmt;
};

struct Zone {
  std::unique_ptr<icu::TimeZone> zone;
};

// Zone names read the bundles alone, offsets also the numbering system. ICU keeps the names it
// loads per locale name (for minutes after the last use), so it is given no more of the locale.
std::expected<ZoneNaming, std::string> build_zone_naming(const icu::Locale& locale) {
  using icu_locale::LocaleData;
  UErrorCode status = U_ZERO_ERROR;
  ZoneNaming naming{std::unique_ptr<icu::TimeZoneNames>(icu::TimeZoneNames::createInstance(
                        icu_locale::locale_read_for(locale, LocaleData::language), status)),
                    std::unique_ptr<icu::TimeZoneFormat>(icu::TimeZoneFormat::createInstance(
                        icu_locale::locale_read_for(locale, LocaleData::numbers), status))};
  if (icu_locale::failed(status) || naming.names == nullptr || naming.gmt == nullptr) {
    return std::unexpected(icu_locale::error_text(status));
  }
  return naming;
}

// Both objects take under 4 KiB when made (measured over every locale ICU has), and the names
// keep what they load, up to 203 KiB with both widths of all 478 zones.
std::size_t memory_size(const ZoneNaming&) { return 212 << 10; }

// A zone's rules: measured at most 672 bytes.
std::size_t memory_size(const Zone&) { return 1024; }

// Shared by every thread: the cache locks itself, and the ICU objects it holds are only used
// through their const calls, which ICU makes safe from several threads at once. 24 MiB keeps
// 115 locales at the most their names can take, many more as they are used.
locale_numbers::LocaleDataCache<ZoneNaming>& zone_naming_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<ZoneNaming>("zone names", 24 << 20, memory_size);
  return cache;
}

// As zone_naming_cache; 1 MiB keeps every zone.
locale_numbers::LocaleDataCache<Zone>& zone_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<Zone>("zones", 1 << 20, memory_size);
  return cache;
}

}  // namespace

std::expected<icu::UnicodeString, i18n_common::I18nDiagnostic> resolve_time_zone(std::string_view time_zone) {
  UErrorCode status = time_zone.size() <= INT32_MAX ? U_ZERO_ERROR : U_ILLEGAL_ARGUMENT_ERROR;
  icu::UnicodeString canonical;
  UBool system = false;
  if (!icu_locale::failed(status)) {
    icu::TimeZone::getCanonicalID(
        icu::UnicodeString::fromUTF8(icu::StringPiece(time_zone.data(), static_cast<int32_t>(time_zone.size()))),
        canonical, system, status);
  }
  // Custom identifiers such as "GMT+5" parse but name no zone of the table.
  if (!icu_locale::failed(status) && system) return canonical;
  return std::unexpected(i18n_common::make_diagnostic(
      "I18N_TIME_ZONE_DATA", fmt::format("ICU does not recognize IANA time-zone ID {}", unicode::debug_quoted(time_zone))));
}

std::expected<icu::UnicodeString, std::string> specific_zone_name(const icu::Locale& locale,
                                                                  const icu::UnicodeString& canonical_id,
                                                                  std::int32_t offset_seconds,
                                                                  std::int64_t epoch_seconds,
                                                                  format_registry::TimeZoneNameStyle style) {
  const auto naming = zone_naming_cache().get(icu_locale::name_read_for(locale, icu_locale::LocaleData::numbers),
                                              [&] { return build_zone_naming(locale); });
  if (!naming) return std::unexpected(naming.error());
  std::string id;
  canonical_id.toUTF8String(id);
  const auto zone = zone_cache().get(id, [&]() -> std::expected<Zone, std::string> {
    std::unique_ptr<icu::TimeZone> made(icu::TimeZone::createTimeZone(canonical_id));
    if (made == nullptr) return std::unexpected(icu_locale::error_text(U_MEMORY_ALLOCATION_ERROR));
    return Zone{std::move(made)};
  });
  if (!zone) return std::unexpected(zone.error());

  const UDate moment = static_cast<double>(epoch_seconds) * 1000.0;
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0;
  int32_t daylight = 0;
  (*zone)->zone->getOffset(moment, false, raw, daylight, status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  const bool is_long = style == format_registry::TimeZoneNameStyle::long_;
  const UTimeZoneNameType type = daylight != 0 ? (is_long ? UTZNM_LONG_DAYLIGHT : UTZNM_SHORT_DAYLIGHT)
                                               : (is_long ? UTZNM_LONG_STANDARD : UTZNM_SHORT_STANDARD);
  icu::UnicodeString name;
  (*naming)->names->getDisplayName(canonical_id, type, moment, name);
  if (!name.isEmpty()) return name;
  const int32_t offset_millis = offset_seconds * 1000;
  name.remove();
  if (is_long) {
    (*naming)->gmt->formatOffsetLocalizedGMT(offset_millis, name, status);
  } else {
    (*naming)->gmt->formatOffsetShortLocalizedGMT(offset_millis, name, status);
  }
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  return name;
}

}  // namespace value_format
