/*
 * Pins down the exact text, or the diagnostic, that the date, time and datetime formatters return
 * for ISO field values. Three small helpers build a value, pair a locale with a profile of the
 * shared test registry and flatten the result through shown, so a test compares one string whether
 * the call succeeded or failed. A failure starts with its I18N_ code, which is why some tests only
 * search for that prefix. The registry is built on first use and constant afterwards, so the tests
 * do not depend on their order.
 */
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "value_format_test_support.h"

namespace {

using value_format::IsoDateTime;
using value_format::ZoneAt;
using value_format_test::registry;
using value_format_test::shown;

std::string date(const char* locale, const char* profile, std::int32_t year, std::uint8_t month, std::uint8_t day) {
  return shown(value_format::format_date(registry(), {locale, profile}, IsoDateTime{year, month, day}));
}

// The date is pinned to a valid day, 1970-01-01, so a diagnostic from this helper can only concern
// the time fields, the profile or the locale.
std::string time(const char* locale, const char* profile, std::uint8_t hour, std::uint8_t minute, std::uint8_t second,
                 std::uint32_t nanosecond = 0) {
  return shown(value_format::format_time(registry(), {locale, profile},
                                         IsoDateTime{1970, 1, 1, hour, minute, second, nanosecond}));
}

// The zone may be left out for profiles that show no zone name; a default ZoneAt is passed then.
std::string datetime(const char* locale, const char* profile, const IsoDateTime& value, const ZoneAt& zone = {}) {
  return shown(value_format::format_datetime(registry(), {locale, profile}, value, zone));
}

TEST(FormatDate, ValueChecksInFieldOrder) {
  // Rows with several bad fields fix the order of the checks: 10000-0-99 must name the year, and
  // 2023-0-99 the month rather than the day. The upper bound for the day depends on year and
  // month: 1900 and -100 divide by 100 but not by 400, so their February ends at 28.
  const std::vector<std::tuple<std::int32_t, std::uint8_t, std::uint8_t, std::string>> cases = {
      {2023, 2, 29, "I18N_DATE_VALUE: The day = 29 argument is out of range 1..=28"},
      {1900, 2, 29, "I18N_DATE_VALUE: The day = 29 argument is out of range 1..=28"},
      {-100, 2, 29, "I18N_DATE_VALUE: The day = 29 argument is out of range 1..=28"},
      {2023, 4, 31, "I18N_DATE_VALUE: The day = 31 argument is out of range 1..=30"},
      {2023, 1, 0, "I18N_DATE_VALUE: The day = 0 argument is out of range 1..=31"},
      {10000, 0, 99, "I18N_DATE_VALUE: The year = 10000 argument is out of range -9999..=9999"},
      {-10000, 1, 1, "I18N_DATE_VALUE: The year = -10000 argument is out of range -9999..=9999"},
      {2023, 0, 99, "I18N_DATE_VALUE: The month = 0 argument is out of range 1..=12"},
      {2023, 13, 1, "I18N_DATE_VALUE: The month = 13 argument is out of range 1..=12"},
  };
  for (const auto& [year, month, day, expected] : cases) {
    // The casts to int matter for the failure message: a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(date("en", "short", year, month, day), expected) << year << "-" << int(month) << "-" << int(day);
  }
  // Leap years of the proleptic calendar, year 0 and negative years included.
  for (const std::int32_t year : {2000, 0, -4, -9999 + 3}) {
    // -9999 + 3 is -9996, or 4 × -2499, the earliest leap year the accepted range holds.
    EXPECT_EQ(date("en", "short", year, 2, 29).find("I18N_"), std::string::npos) << year;
  }
}

TEST(FormatDate, ProfileBeforeLocaleBeforeValues) {
  // Profile, locale and month are all wrong here, and the profile is reported. It also shows that
  // profile names are case-sensitive, since "short" is registered.
  EXPECT_EQ(date("not a locale", "Short", 2023, 0, 0), "I18N_FORMAT_PROFILE_UNKNOWN: unknown date format profile \"Short\"");
  EXPECT_TRUE(date("not a locale", "short", 2023, 0, 0).starts_with("I18N_FORMAT_LOCALE: invalid format locale \"not a locale\": "));
  EXPECT_EQ(shown(value_format::format_time(registry(), {"en", "nope"}, {})), "I18N_FORMAT_PROFILE_UNKNOWN: unknown time format profile \"nope\"");
  EXPECT_EQ(datetime("en", "nope", {}), "I18N_FORMAT_PROFILE_UNKNOWN: unknown datetime format profile \"nope\"");
}

TEST(FormatDate, EnglishLengthsAndCalendars) {
  EXPECT_EQ(date("en", "short", 2023, 7, 4), "7/4/23");
  EXPECT_EQ(date("en", "medium", 2023, 7, 4), "Jul 4, 2023");
  EXPECT_EQ(date("en", "long", 2023, 7, 4), "July 4, 2023");
  // Before the Gregorian change the ISO date is kept; year 0 is 1 BC, and a year before 1 shows
  // its era.
  EXPECT_EQ(date("en", "long", 1000, 1, 1), "January 1, 1000");
  // The era year is 1 minus the ISO year: 0 becomes 1 BC and -9999 becomes 10000 BC.
  EXPECT_EQ(date("en", "long", 0, 2, 29), "February 29, 1 BC");
  EXPECT_EQ(date("en", "long", -9999, 1, 1), "January 1, 10000 BC");
  // The region's preferred calendar, and the calendar keyword.
  EXPECT_EQ(date("th-TH", "long", 2023, 7, 4), "4 กรกฎาคม 2566");
  // The Buddhist year is the ISO year plus 543, so 2023 becomes 2566.
  EXPECT_EQ(date("en-u-ca-buddhist", "long", 2023, 7, 4), "July 4, 2566 BE");
  // A locale no catalog compiled, and one without data of its own.
  EXPECT_EQ(date("de-AT", "long", 2023, 1, 4), "4. Jänner 2023");
  EXPECT_EQ(date("xx", "medium", 2023, 7, 4), "2023 M07 4");
}

TEST(FormatDate, DatesEqualIcusOwnDateStyles) {
  const IsoDateTime value{2021, 11, 9};
  const std::pair<const char*, icu::DateFormat::EStyle> lengths[] = {
      {"short", icu::DateFormat::kShort}, {"medium", icu::DateFormat::kMedium}, {"long", icu::DateFormat::kLong}};
  for (const char* tag : {"en", "fr", "ja", "ar", "hi", "ru", "zh-Hant-TW", "sv", "pt-BR"}) {
    for (const auto& [profile, style] : lengths) {
      UErrorCode status = U_ZERO_ERROR;
      const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
      std::unique_ptr<icu::DateFormat> icu(icu::DateFormat::createDateInstance(style, locale));
      // A new DateFormat uses the process's default zone; without GMT the expected day could shift
      // with the machine's settings.
      icu->setTimeZone(*icu::TimeZone::getGMT());
      icu::UnicodeString expected;
      // ICU appends to the string it is given, so expected has to start empty for each pair of
      // locale and style.
      icu->format(temporal_format::iso_moment(value), expected);
      EXPECT_EQ(date(tag, profile, value.year, value.month, value.day), icu_locale::to_utf8(expected)) << tag << " " << profile;
    }
  }
}

TEST(FormatTime, ChecksLengthsAndHourCycles) {
  EXPECT_EQ(time("en", "short", 24, 0, 0), "I18N_TIME_VALUE: The Hour = 24 argument is out of range 0..=23");
  EXPECT_EQ(time("en", "short", 23, 60, 0), "I18N_TIME_VALUE: The Minute = 60 argument is out of range 0..=59");
  // Second 60 is within range, to admit leap seconds, so 61 is the first value refused.
  EXPECT_EQ(time("en", "short", 23, 59, 61), "I18N_TIME_VALUE: The Second = 61 argument is out of range 0..=60");
  EXPECT_EQ(time("en", "short", 0, 0, 0, 1'000'000'000),
            "I18N_TIME_VALUE: The Nanosecond = 1000000000 argument is out of range 0..=999999999");
  EXPECT_EQ(time("en", "short", 13, 47, 59), "1:47\u202FPM");
  // The fraction is dropped, not rounded: 59.999999999 seconds stay 59. In the same way the short
  // form shows 13:47:59 as 1:47.
  EXPECT_EQ(time("en", "medium", 13, 47, 59, 999'999'999), "1:47:59\u202FPM");
  EXPECT_EQ(time("en", "long", 13, 47, 59), "1:47:59\u202FPM");
  EXPECT_EQ(time("en-u-hc-h23", "short", 13, 47, 0), "13:47");
  EXPECT_EQ(time("en-GB-u-hc-h12", "short", 13, 47, 0), "1:47\u202Fpm");
  EXPECT_EQ(time("en-GB", "medium", 0, 5, 9), "00:05:09");
}

TEST(FormatTime, SecondSixtyIsWrittenAtTheSecondsField) {
  // The leap second must not roll over into midnight: the hour and minute stay 11:59 and the field
  // reads 60, in the locale's own digits for ar-EG.
  EXPECT_EQ(time("en", "medium", 23, 59, 60), "11:59:60\u202FPM");
  EXPECT_EQ(time("en", "short", 23, 59, 60), "11:59\u202FPM");
  EXPECT_EQ(time("ar-EG", "medium", 23, 59, 60), "١١:٥٩:٦٠ م");
  EXPECT_EQ(datetime("de", "plain", {2016, 12, 31, 23, 59, 60}), "31.12.2016, 23:59:60");
}

TEST(FormatDateTime, ChecksDateFieldsFirst) {
  // Day and hour are both out of range and the day wins; the next call repairs the day, which
  // brings the hour's message out under the same code.
  EXPECT_EQ(datetime("en", "plain", {2023, 2, 29, 24, 0, 0}),
            "I18N_DATETIME_VALUE: The day = 29 argument is out of range 1..=28");
  EXPECT_EQ(datetime("en", "plain", {2023, 2, 28, 24, 0, 0}),
            "I18N_DATETIME_VALUE: The Hour = 24 argument is out of range 0..=23");
  EXPECT_EQ(datetime("en", "plain", {2023, 7, 4, 13, 47, 59}), "Jul 4, 2023, 1:47:59\u202FPM");
}

TEST(FormatDateTime, ZoneNameAtTheMomentFieldsAsPassed) {
  // The same fields go with every zone: the moment picks standard or daylight name, but the clock
  // time stays 1:47 PM and is never converted.
  const IsoDateTime fields{2023, 7, 4, 13, 47, 0};
  const ZoneAt winter{"America/New_York", -18000, 1673000000};  // January 2023
  const ZoneAt summer{"America/New_York", -14400, 1688000000};  // June 2023
  EXPECT_EQ(datetime("en", "zone", fields, winter), "7/4/23, 1:47\u202FPM EST");
  EXPECT_EQ(datetime("en", "zone", fields, summer), "7/4/23, 1:47\u202FPM EDT");
  EXPECT_EQ(datetime("en", "zone-long", fields, summer), "July 4, 2023 at 1:47:00\u202FPM Eastern Daylight Time");
  // An alias of the table and a zone without a short name: the GMT form of the given offset.
  EXPECT_EQ(datetime("en", "zone", fields, {"US/Eastern", -18000, 1673000000}), "7/4/23, 1:47\u202FPM EST");
  EXPECT_EQ(datetime("en", "zone", fields, {"Europe/Berlin", 7200, 1688000000}), "7/4/23, 1:47\u202FPM GMT+2");
  // 19800 seconds are 5 × 3600 + 1800, hence the half hour in the name.
  EXPECT_EQ(datetime("en", "zone", fields, {"Asia/Kolkata", 19800, 1688000000}), "7/4/23, 1:47\u202FPM GMT+5:30");
}

TEST(FormatDateTime, ZoneChecksOnlyWhenAZoneIsShown) {
  const IsoDateTime fields{2023, 7, 4, 13, 47, 0};
  // The empty ID and an offset far beyond 18 hours pass, because this profile shows no zone name.
  EXPECT_EQ(datetime("en", "plain", fields, {"", 1'000'000, -5}), "Jul 4, 2023, 1:47:00\u202FPM");
  EXPECT_EQ(datetime("en", "zone", fields, {"Mars/Olympus", 0, 0}),
            "I18N_TIME_ZONE_DATA: ICU does not recognize IANA time-zone ID \"Mars/Olympus\"");
  // ICU itself can build a custom zone from an ID such as "GMT+5"; the formatter still has to
  // refuse it as no IANA ID.
  EXPECT_EQ(datetime("en", "zone", fields, {"GMT+5", 0, 0}),
            "I18N_TIME_ZONE_DATA: ICU does not recognize IANA time-zone ID \"GMT+5\"");
  const std::string offset_error =
      "I18N_TIME_ZONE_OFFSET: invalid UTC offset: The time zone offset was invalid. Must be within ±18:00:00.";
  // ID and offset are both bad and the ID is reported; 19 is the length of the code alone.
  EXPECT_EQ(datetime("en", "zone", fields, {"Mars/Olympus", 64801, 0}).substr(0, 19), "I18N_TIME_ZONE_DATA");
  EXPECT_EQ(datetime("en", "zone", fields, {"Europe/Paris", 64801, 0}), offset_error);
  EXPECT_EQ(datetime("en", "zone", fields, {"Europe/Paris", -64801, 0}), offset_error);
  // 18 hours are 64800 seconds and the limit is inclusive on both sides.
  EXPECT_EQ(datetime("en", "zone", fields, {"Europe/Paris", 64800, 0}), "7/4/23, 1:47\u202FPM GMT+18");
  // The earliest representable moment must also format without a diagnostic; its text is left
  // open.
  EXPECT_EQ(datetime("en", "zone", fields, {"Europe/Paris", -64800, INT64_MIN}).find("I18N_"), std::string::npos);
}

}  // namespace
