// What a date profile formats is valid input for the same profile, in every locale ICU has.
#include <gtest/gtest.h>
#include <unicode/datefmt.h>

#include <string>
#include <vector>

#include "icu_locale/format_locale.h"
#include "temporal_format/temporal_formatter.h"
#include "temporal_input/temporal_input.h"

namespace {

using format_registry::DateInputProfile;
using format_registry::TemporalInputMode;
using format_registry::TemporalLength;

// Each profile pairs a name with the length the test also hands to the formatter, so text written
// at medium length is read back under "medium" and not under a profile of another length.
format_registry::FormatRegistrySpec date_registry() {
  format_registry::FormatRegistrySpec registry;
  registry.date["medium"] = {TemporalLength::medium, DateInputProfile{TemporalInputMode::strict_text, {}}};
  registry.date["long"] = {TemporalLength::long_, DateInputProfile{TemporalInputMode::strict_text, {}}};
  return registry;
}

// The expected answer is compared as one string, so key order, spacing and unpadded numbers all
// count: December 5 gives "month":12,"day":5.
std::string valid_date_text(int year, int month, int day) {
  return "{\"state\":\"valid\",\"value\":{\"year\":" + std::to_string(year) + ",\"month\":" + std::to_string(month) +
         ",\"day\":" + std::to_string(day) + "},\"error\":null}";
}

TEST(TemporalRoundTrip, EveryLocaleReadsBackItsOwnMediumAndLongDates) {
  const format_registry::FormatRegistrySpec registry = date_registry();
  std::int32_t count = 0;
  const icu::Locale* locales = icu::DateFormat::getAvailableLocales(count);
  // Without this floor a small ICU data set would leave the loop little to check and the test
  // would still pass.
  ASSERT_GT(count, 500);
  std::vector<std::string> failures;
  std::size_t read_back = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    // A fresh status for each locale, since ICU functions do nothing when handed one that already
    // holds a failure.
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locales[i].toLanguageTag<std::string>(status);
    const auto locale = icu_locale::parse_format_locale(tag);
    ASSERT_TRUE(U_SUCCESS(status) && locale) << locales[i].getName();
    for (const auto& [profile, length] : {std::pair{"medium", TemporalLength::medium}, {"long", TemporalLength::long_}}) {
      const auto formatter = temporal_format::temporal_formatter(*locale, {temporal_format::TemporalFieldSet::date, length});
      ASSERT_TRUE(formatter) << tag;
      for (std::uint8_t month = 1; month <= 12; ++month) {
        // Day 28 cannot pass for a month. December takes day 5, which can: text read in the wrong
        // order would come back as May 12 and fail the comparison.
        const temporal_format::IsoDateTime day{1999, month, static_cast<std::uint8_t>(month == 12 ? 5 : 28)};
        const auto text = temporal_format::format_moment(**formatter, temporal_format::iso_moment(day));
        ASSERT_TRUE(text) << tag;
        const auto parsed = temporal_input::parse_date_json(registry, tag, profile, *text);
        // Calendars whose years need an era or leap months are refused as input profiles.
        if (!parsed && parsed.error().code == "I18N_DATE_INPUT_CALENDAR") break;
        // An error other than the calendar refusal becomes its code here, so it fails the
        // comparison below and is listed with the text that caused it.
        const std::string got = parsed ? *parsed : std::string(parsed.error().code);
        if (got == valid_date_text(day.year, day.month, day.day)) {
          ++read_back;
        } else if (failures.size() < 20) {
          // The list stops at 20 entries to keep the output readable; one entry is enough to fail
          // the test.
          failures.push_back(tag + " " + profile + " " + *text + ": " + got);
        }
      }
    }
  }
  EXPECT_EQ(failures, std::vector<std::string>{});
  // The calendar refusal skips months silently, so this floor bounds how much may be skipped. A
  // locale adds at most 2 profiles times 12 months, 24 dates, so passing 19,000 takes at least 792
  // locales.
  EXPECT_GT(read_back, 19'000u);
}

}  // namespace
