/*
 * Checks how typed dates and times become JSON results, given either as one text in the locale's
 * strict layout or as separate segments. Inputs run against a shared registry of named profiles,
 * and a result is flattened to one string, so a comparison covers the state, the value and the
 * reason at once. Tables of single inputs pin down the reasons and which of several problems is
 * reported. Round trips then feed the parser what the formatter wrote, and the same values as
 * segments, over many days, minutes and locales. The last test calls the name matchers and the
 * scanner directly with hand-made tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "icu_locale/format_locale.h"
#include "temporal_input/temporal_input.h"

namespace {

using format_registry::DateInputProfile;
using format_registry::DateTimeInputProfile;
using format_registry::TemporalInputMode;
using format_registry::TemporalLength;
using format_registry::TimeInputProfile;
using temporal_input::DateSegments;
using temporal_input::TimeSegments;

constexpr auto strict = TemporalInputMode::strict_text;
constexpr auto segments = TemporalInputMode::segments;
// Marks a segment as absent, which is not the same as empty: with seconds in the layout an absent
// second gives "missing_second", an empty one "missing_date_field".
constexpr std::nullopt_t none = std::nullopt;

format_registry::FormatRegistrySpec make_registry() {
  format_registry::FormatRegistrySpec registry;
  // `start` is the first year of the hundred-year window that two-digit years fall into. Without
  // it such a year is reported as incomplete.
  const auto date = [&](const char* name, TemporalLength length, TemporalInputMode mode,
                        std::optional<std::int32_t> start) {
    registry.date[name] = {length, DateInputProfile{mode, start}};
  };
  date("short", TemporalLength::short_, strict, {});
  date("short50", TemporalLength::short_, strict, 1950);
  date("medium", TemporalLength::medium, strict, {});
  date("long", TemporalLength::long_, strict, {});
  date("boxes", TemporalLength::short_, segments, {});
  date("boxes50", TemporalLength::short_, segments, 1950);
  // Windows at the two ends of the accepted years: 1 to 100 and 9900 to 9999.
  date("boxes1", TemporalLength::short_, segments, 1);
  date("boxes9900", TemporalLength::short_, segments, 9900);
  // The medium length spells the month out in English, so this profile takes a month name where
  // "boxes" takes just digits.
  date("named_boxes", TemporalLength::medium, segments, {});
  registry.time["short"] = {TemporalLength::short_, TimeInputProfile{strict}};
  registry.time["medium"] = {TemporalLength::medium, TimeInputProfile{strict}};
  registry.time["boxes"] = {TemporalLength::short_, TimeInputProfile{segments}};
  registry.time["second_boxes"] = {TemporalLength::medium, TimeInputProfile{segments}};
  // Date-time profiles carry one more member between length and input profile; the empty braces
  // leave it at its default.
  registry.datetime["short"] = {TemporalLength::short_, {}, DateTimeInputProfile{strict, 1950}};
  registry.datetime["boxes"] = {TemporalLength::medium, {}, DateTimeInputProfile{segments, {}}};
  return registry;
}

// Built on the first call and then shared. The tests read it through a const reference, so they
// cannot affect one another.
const format_registry::FormatRegistrySpec& registry() {
  static const format_registry::FormatRegistrySpec made = make_registry();
  return made;
}

// There are two kinds of failure. Bad input is still a successful call, whose JSON carries a state
// and a reason; a problem with the profile or locale comes back as a diagnostic and is flattened
// to its code, a space and its message.
std::string outcome(const std::expected<std::string, i18n_common::I18nDiagnostic>& result) {
  return result ? *result : std::string(result.error().code) + " " + result.error().message;
}

std::string date(const char* locale, const char* profile, std::string_view input) {
  return outcome(temporal_input::parse_date_json(registry(), locale, profile, input));
}
std::string time(const char* locale, const char* profile, std::string_view input) {
  return outcome(temporal_input::parse_time_json(registry(), locale, profile, input));
}

// The whole JSON text is compared, so the order of keys and the unpadded numbers are part of what
// is checked.
std::string valid_date(int year, int month, int day) {
  return "{\"state\":\"valid\",\"value\":{\"year\":" + std::to_string(year) + ",\"month\":" + std::to_string(month) +
         ",\"day\":" + std::to_string(day) + "},\"error\":null}";
}
// No input here has a fraction of a second, so the nanosecond is written as 0.
std::string valid_time(int hour, int minute, int second) {
  return "{\"state\":\"valid\",\"value\":{\"hour\":" + std::to_string(hour) + ",\"minute\":" + std::to_string(minute) +
         ",\"second\":" + std::to_string(second) + ",\"nanosecond\":0},\"error\":null}";
}
// In these tables "incomplete" goes with input that stops short, such as "11" or a two-digit year
// without a window, and "invalid" with input that is wrong as it stands. The value is null in
// both.
std::string failed(const char* state, const char* reason) {
  return std::string("{\"state\":\"") + state + "\",\"value\":null,\"error\":\"" + reason + "\"}";
}

// Reading goes field by field, and the first thing that does not fit gives the reason. "11/2" ends
// where a separator is due, so the separator is unfinished; "11/23/" ends where a field is due, so
// the field is missing. Digits are counted before the date is judged: month 111 is too long, while
// month 99 is short enough to be read and then fails as a date.
TEST(StrictDateText, EnglishShortLayout) {
  // A year may have up to five digits: "01987" reads as 1987, six digits are too long, and 10000
  // is read but refused. With the window from 1950, "87" becomes 1987 and "49" becomes 2049, while
  // "1949" stands as written although it lies outside the window. Year 0 has a reason of its own,
  // "date_out_of_range"; the years 1 and 9999 are accepted.
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"short", "11/23/1987", valid_date(1987, 11, 23)},
      {"short", "1/2/2024", valid_date(2024, 1, 2)},
      {"short", "", failed("incomplete", "missing_date_field")},
      {"short", "11", failed("incomplete", "unfinished_date_separator")},
      {"short", "11/2", failed("incomplete", "unfinished_date_separator")},
      {"short", "11/23/", failed("incomplete", "missing_date_field")},
      {"short", "11-23-1987", failed("invalid", "wrong_date_separator")},
      {"short", "11/23/1987 ", failed("invalid", "trailing_temporal_input")},
      {"short", "11/23/198700", failed("invalid", "date_field_too_long")},
      {"short", "111/23/1987", failed("invalid", "date_field_too_long")},
      {"short", "x1/23/1987", failed("invalid", "foreign_or_invalid_digit")},
      {"short", "11/23/87", failed("incomplete", "year_requires_four_digits")},
      {"short", "11/23/987", failed("incomplete", "year_requires_four_digits")},
      {"short50", "11/23/87", valid_date(1987, 11, 23)},
      {"short50", "11/23/49", valid_date(2049, 11, 23)},
      {"short50", "11/23/1949", valid_date(1949, 11, 23)},
      {"short", "2/29/2024", valid_date(2024, 2, 29)},
      {"short", "2/29/2023", failed("invalid", "invalid_date")},
      {"short", "2/29/1900", failed("invalid", "invalid_date")},
      {"short", "2/29/2000", valid_date(2000, 2, 29)},
      {"short", "4/31/2024", failed("invalid", "invalid_date")},
      {"short", "13/1/2024", failed("invalid", "invalid_date")},
      {"short", "0/1/2024", failed("invalid", "invalid_date")},
      {"short", "1/0/2024", failed("invalid", "invalid_date")},
      {"short", "99/99/2024", failed("invalid", "invalid_date")},
      {"short", "12/31/0000", failed("invalid", "date_out_of_range")},
      {"short", "1/1/0001", valid_date(1, 1, 1)},
      {"short", "12/31/9999", valid_date(9999, 12, 31)},
      {"short", "1/1/10000", failed("invalid", "invalid_date")},
      {"short", "1/1/01987", valid_date(1987, 1, 1)},
      // Direction marks are dropped anywhere; bidi controls are refused anywhere.
      {"short", "11/\u200F23\u200E/1987\u061C", valid_date(1987, 11, 23)},
      {"short", "11/23/1987\u202B", failed("invalid", "bidi_control")},
      {"short", "\u206611/23/1987", failed("invalid", "bidi_control")},
  };
  for (const auto& [profile, input, expected] : cases) EXPECT_EQ(date("en", profile, input), expected) << input;
}

// Names must match the layout's width and case exactly: "nov" is unknown, and "Sep" is unknown at
// the long length, which expects "September". A strict text does not take a number in place of a
// name. The comma belongs to the separator, so "Nov 23 1987" fails there and not at the year.
TEST(StrictDateText, SpelledOutMonths) {
  const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
      {"medium", "Nov 23, 1987", valid_date(1987, 11, 23)},
      {"medium", "Nov 23 1987", failed("invalid", "wrong_date_separator")},
      {"medium", "Nov", failed("incomplete", "unfinished_date_separator")},
      {"medium", "", failed("incomplete", "missing_month_name")},
      {"medium", "Nox 23, 1987", failed("invalid", "unknown_month_name")},
      {"medium", "nov 23, 1987", failed("invalid", "unknown_month_name")},
      {"medium", "11 23, 1987", failed("invalid", "unknown_month_name")},
      {"long", "May 5, 2024", valid_date(2024, 5, 5)},
      {"long", "September 31, 2024", failed("invalid", "invalid_date")},
      {"long", "Sep 30, 2024", failed("invalid", "unknown_month_name")},
      // A plain space and U+00A0 stand for CLDR's U+202F and for one another in separators.
      {"medium", "Nov\u00A023,\u202F1987", valid_date(1987, 11, 23)},
  };
  for (const auto& [profile, input, expected] : cases) EXPECT_EQ(date("en", profile, input), expected) << input;
}

// With a day period the hour runs from 1 to 12: 12 AM is hour 0, 12 PM is hour 12, and 0 or 13
// gives "hour_out_of_range". Without one, 24 fails under the general "time_field_out_of_range". In
// "1:4x PM" the minute is taken as 4 and the x is then refused as a separator. A missing day
// period has its own reason once the space before it has been typed; without that space the
// separator counts as unfinished.
TEST(StrictTimeText, EnglishShortAndMedium) {
  const std::vector<std::tuple<const char*, const char*, std::string, std::string>> cases = {
      {"en", "short", "1:47 PM", valid_time(13, 47, 0)},
      {"en", "short", "1:47\u00A0PM", valid_time(13, 47, 0)},
      {"en", "short", "1:47\u202FPM", valid_time(13, 47, 0)},
      {"en", "short", "12:00 AM", valid_time(0, 0, 0)},
      {"en", "short", "12:30 PM", valid_time(12, 30, 0)},
      {"en", "short", "11:59 PM", valid_time(23, 59, 0)},
      {"en", "short", "0:30 AM", failed("invalid", "hour_out_of_range")},
      {"en", "short", "13:00 AM", failed("invalid", "hour_out_of_range")},
      {"en", "short", "1:60 PM", failed("invalid", "time_field_out_of_range")},
      {"en", "short", "1:47 pm", failed("invalid", "unknown_day_period")},
      {"en", "short", "1:47 ", failed("incomplete", "missing_day_period")},
      {"en", "short", "1:47", failed("incomplete", "unfinished_date_separator")},
      {"en", "short", "1:4x PM", failed("invalid", "wrong_date_separator")},
      {"en", "short", "1:47 PM\u202E", failed("invalid", "bidi_control")},
      {"en", "medium", "1:47:59 PM", valid_time(13, 47, 59)},
      {"en", "medium", "1:47:60 PM", failed("invalid", "time_field_out_of_range")},
      {"en-GB", "short", "23:59", valid_time(23, 59, 0)},
      {"en-GB", "short", "24:00", failed("invalid", "time_field_out_of_range")},
      {"en-GB", "short", "00:00", valid_time(0, 0, 0)},
      {"en-GB", "medium", "13:47:59", valid_time(13, 47, 59)},
      // The day period first.
      {"ko", "short", "\uC624\uD6C4 1:47", valid_time(13, 47, 0)},
  };
  for (const auto& [locale, profile, input, expected] : cases)
    EXPECT_EQ(time(locale, profile, input), expected) << input;
}

// The profile's window from 1950 applies to the date part, so "87" is 1987 and "24" is 2024.
TEST(StrictDateTimeText, DateOutcomeBeforeTime) {
  const auto datetime = [](std::string_view input) {
    return outcome(temporal_input::parse_datetime_json(registry(), "en", "short", input));
  };
  EXPECT_EQ(datetime("11/23/87, 1:47 PM"),
            "{\"state\":\"valid\",\"value\":{\"year\":1987,\"month\":11,\"day\":23,\"hour\":13,\"minute\":47,"
            "\"second\":0,\"nanosecond\":0},\"error\":null}");
  // Both halves are wrong here, and the date's reason is the one given. With a valid February 29
  // in the next case the minute 75 comes to light.
  EXPECT_EQ(datetime("2/30/24, 1:75 PM"), failed("invalid", "invalid_date"));
  EXPECT_EQ(datetime("2/29/24, 1:75 PM"), failed("invalid", "time_field_out_of_range"));
  // The joint between date and time is a separator like the others: it needs the comma and the
  // space.
  EXPECT_EQ(datetime("2/29/24,1:15 PM"), failed("invalid", "wrong_date_separator"));
  EXPECT_EQ(datetime("2/29/24, 1:15"), failed("incomplete", "unfinished_date_separator"));
}

// The year chosen for two digits is the one in the window that ends in them. From 1950, "50" is
// 1950 and "00" is 2000; from 1, "01" is year 1 but "00" is year 100, the window's last; from
// 9900, "99" is 9999. Three digits do not use the window and still ask for four.
TEST(DateSegments, ReadsEachSegment) {
  const auto segmented = [](const char* profile, std::string_view year, std::string_view month, std::string_view day) {
    return outcome(temporal_input::parse_date_segments_json(registry(), "en", profile, DateSegments{year, month, day}));
  };
  // Direction marks are dropped and bidi controls refused within a segment, as in strict text. A
  // profile with month names also accepts the month's number, so both "Nov" and "11" work. A name
  // must fill its segment: the space in "Nov " is trailing input, and "No" is unknown rather than
  // incomplete.
  const std::vector<std::tuple<const char*, const char*, const char*, const char*, std::string>> cases = {
      {"boxes", "1987", "11", "23", valid_date(1987, 11, 23)},
      {"boxes", "87", "11", "23", failed("incomplete", "year_requires_four_digits")},
      {"boxes50", "87", "11", "23", valid_date(1987, 11, 23)},
      {"boxes50", "49", "11", "23", valid_date(2049, 11, 23)},
      {"boxes50", "50", "11", "23", valid_date(1950, 11, 23)},
      {"boxes50", "00", "1", "1", valid_date(2000, 1, 1)},
      {"boxes50", "123", "1", "1", failed("incomplete", "year_requires_four_digits")},
      {"boxes1", "00", "1", "1", valid_date(100, 1, 1)},
      {"boxes1", "01", "1", "1", valid_date(1, 1, 1)},
      {"boxes9900", "00", "1", "1", valid_date(9900, 1, 1)},
      {"boxes9900", "99", "12", "31", valid_date(9999, 12, 31)},
      {"boxes", "2024", "02", "29", valid_date(2024, 2, 29)},
      {"boxes", "2023", "02", "29", failed("invalid", "invalid_date")},
      {"boxes", "0000", "1", "1", failed("invalid", "date_out_of_range")},
      {"boxes", "123456", "1", "1", failed("invalid", "date_field_too_long")},
      {"boxes", "2024", "123", "1", failed("invalid", "date_field_too_long")},
      {"boxes", "2024", "1x", "1", failed("invalid", "foreign_or_invalid_digit")},
      {"boxes", "2024", "Nov", "1", failed("invalid", "foreign_or_invalid_digit")},
      {"boxes", "", "1", "1", failed("incomplete", "missing_date_field")},
      {"boxes", "2024", "1", "", failed("incomplete", "missing_date_field")},
      {"boxes", "2024", "1", "\u202A1", failed("invalid", "bidi_control")},
      {"boxes", "2024", "\u200F1", "1", valid_date(2024, 1, 1)},
      {"named_boxes", "1987", "Nov", "23", valid_date(1987, 11, 23)},
      {"named_boxes", "1987", "11", "23", valid_date(1987, 11, 23)},
      {"named_boxes", "1987", "Nov ", "23", failed("invalid", "trailing_month_input")},
      {"named_boxes", "1987", "", "23", failed("incomplete", "missing_month_name")},
      {"named_boxes", "1987", "No", "23", failed("invalid", "unknown_month_name")},
      {"named_boxes", "1987", "N\u2067ov", "23", failed("invalid", "bidi_control")},
  };
  for (const auto& [profile, year, month, day, expected] : cases) {
    EXPECT_EQ(segmented(profile, year, month, day), expected) << profile << " " << year << " " << month << " " << day;
  }
}

// The layout decides which optional segments are needed. Where it has no seconds or no day period,
// an absent segment and an empty one are both accepted, but one with text is refused as
// unexpected.
TEST(TimeSegments, SecondsAndDayPeriodsFollowTheLayout) {
  const auto segmented = [](const char* locale, const char* profile, std::string_view hour, std::string_view minute,
                            std::optional<std::string_view> second, std::optional<std::string_view> day_period) {
    return outcome(temporal_input::parse_time_segments_json(registry(), locale, profile,
                                                            TimeSegments{hour, minute, second, day_period}));
  };
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", "59", "PM"), valid_time(13, 47, 59));
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", none, "PM"), failed("incomplete", "missing_second"));
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", "", "PM"), failed("incomplete", "missing_date_field"));
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", "59", none), failed("incomplete", "missing_day_period"));
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", "59", "PM "), failed("invalid", "trailing_day_period_input"));
  // The direction mark is dropped first, which leaves an empty day period, so the reason is a
  // missing one and not an unknown one.
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", "59", "\u200F"), failed("incomplete", "missing_day_period"));
  EXPECT_EQ(segmented("en", "second_boxes", "1", "47", "59", "XM"), failed("invalid", "unknown_day_period"));
  EXPECT_EQ(segmented("en", "second_boxes", "13", "47", "59", "AM"), failed("invalid", "hour_out_of_range"));
  // One digit is enough for a minute, and 12 AM is hour 0.
  EXPECT_EQ(segmented("en", "boxes", "12", "5", none, "AM"), valid_time(0, 5, 0));
  EXPECT_EQ(segmented("en-GB", "boxes", "13", "47", none, none), valid_time(13, 47, 0));
  EXPECT_EQ(segmented("en-GB", "boxes", "13", "47", "", ""), valid_time(13, 47, 0));
  EXPECT_EQ(segmented("en-GB", "boxes", "13", "47", "5", none), failed("invalid", "unexpected_second"));
  EXPECT_EQ(segmented("en-GB", "boxes", "13", "47", none, "PM"), failed("invalid", "unexpected_day_period"));
  EXPECT_EQ(segmented("en-GB", "boxes", "1", "x", none, none), failed("invalid", "foreign_or_invalid_digit"));
  EXPECT_EQ(segmented("en-GB", "boxes", "", "7", none, none), failed("incomplete", "missing_date_field"));
}

// The date is scanned and checked against the calendar before a time problem is reported: November
// 31 wins over minute 75, and with November 30 the minute is reported.
TEST(DateTimeSegments, DateFailureFirst) {
  const auto segmented = [](DateSegments date, TimeSegments time) {
    return outcome(temporal_input::parse_datetime_segments_json(registry(), "en", "boxes", date, time));
  };
  // The date-time profile has the medium length, so its layout asks for a month name, seconds and
  // a day period.
  EXPECT_EQ(segmented({"1987", "Nov", "23"}, {"1", "47", "59", "PM"}),
            "{\"state\":\"valid\",\"value\":{\"year\":1987,\"month\":11,\"day\":23,\"hour\":13,\"minute\":47,"
            "\"second\":59,\"nanosecond\":0},\"error\":null}");
  EXPECT_EQ(segmented({"1987", "Nox", "23"}, {"x", "47", "59", "PM"}), failed("invalid", "unknown_month_name"));
  EXPECT_EQ(segmented({"1987", "Nov", "23"}, {"x", "47", "59", "PM"}), failed("invalid", "foreign_or_invalid_digit"));
  EXPECT_EQ(segmented({"1987", "Nov", "31"}, {"1", "75", "59", "PM"}), failed("invalid", "invalid_date"));
  EXPECT_EQ(segmented({"1987", "Nov", "30"}, {"1", "75", "59", "PM"}), failed("invalid", "time_field_out_of_range"));
}

// The range check applies to the ISO year, not to the year as typed. Buddhist 543 is ISO year 0
// and refused, 544 is ISO year 1 and accepted, and Hijri year 0 passes because it falls in 621.
// Where the layout ends with an era, the era must be typed too.
TEST(OtherCalendars, GiveIsoDates) {
  // The Coptic calendar has a thirteenth month of 5 or 6 days, so 13/5 is a date and 13/7 is not.
  // Digits must be those of the locale's numbering system: ASCII digits are foreign to "fa-IR" and
  // to "nu-arab". The Japanese calendar is refused with a diagnostic instead of a JSON result,
  // whatever the text.
  const std::vector<std::tuple<const char*, const char*, std::string, std::string>> cases = {
      {"en-u-ca-buddhist", "short", "11/23/2530 BE", valid_date(1987, 11, 23)},
      {"en-u-ca-buddhist", "short", "1/1/0543 BE", failed("invalid", "date_out_of_range")},
      {"en-u-ca-buddhist", "short", "1/1/0544 BE", valid_date(1, 1, 1)},
      {"en-u-ca-buddhist", "short", "11/23/2530", failed("incomplete", "unfinished_date_separator")},
      {"fa-IR", "short", "\u06F1\u06F3\u06F6\u06F6/\u06F9/\u06F2", valid_date(1987, 11, 23)},
      {"fa-IR", "short", "1366/9/2", failed("invalid", "foreign_or_invalid_digit")},
      {"en-u-ca-coptic", "short", "13/5/1740 ERA1", valid_date(2024, 9, 10)},
      {"en-u-ca-coptic", "short", "13/7/1740 ERA1", failed("invalid", "invalid_date")},
      {"en-u-ca-coptic", "medium", "Nasie 5, 1740 ERA1", valid_date(2024, 9, 10)},
      {"en-u-ca-islamic-umalqura", "short", "4/1/1408 AH", valid_date(1987, 11, 23)},
      {"en-u-ca-islamic-civil", "short", "3/7/1446 AH", valid_date(2024, 9, 11)},
      // Hijri year 0 exists (ICU's strict mode would refuse it) and lies in ISO 621.
      {"en-u-ca-islamic-civil", "short", "3/7/0000 AH", valid_date(621, 10, 3)},
      {"en-u-nu-arab", "short", "\u0661\u0661/\u0662\u0663/\u0661\u0669\u0668\u0667", valid_date(1987, 11, 23)},
      {"en-u-nu-arab", "short", "11/23/1987", failed("invalid", "foreign_or_invalid_digit")},
      // An ASCII digit after a locale digit ends the field.
      {"en-u-nu-arab", "short", "\u06611/23/1987", failed("invalid", "wrong_date_separator")},
      {"ja-u-ca-japanese", "short", "1/2/3",
       "I18N_DATE_INPUT_CALENDAR date profile \"short\" needs explicit era or leap-month fields for calendar Japanese"},
  };
  for (const auto& [locale, profile, input, expected] : cases) {
    EXPECT_EQ(date(locale, profile, input), expected) << locale << " " << input;
  }
  // The refusal concerns dates alone; a time in the same locale is read as usual.
  EXPECT_EQ(time("ja-u-ca-japanese", "short", "13:47"), valid_time(13, 47, 0));
}

TEST(InputMethods, ReportProfileAndLocaleProblems) {
  // A profile used with the wrong kind of input is a diagnostic, not an "invalid" result. The code
  // differs between a date asked for strict text and a time asked for segments.
  EXPECT_EQ(date("en", "boxes", "1/1/2024"),
            "I18N_DATE_INPUT_MODE date format profile \"boxes\" does not declare strict_text input");
  EXPECT_EQ(outcome(temporal_input::parse_time_segments_json(registry(), "en", "short", {"1", "2", none, none})),
            "I18N_TEMPORAL_INPUT_MODE time format profile \"short\" does not declare segments input");
  // Profile names are case-sensitive: "short" is registered, "Short" is not.
  EXPECT_EQ(date("en", "Short", "1/1/2024"), "I18N_FORMAT_PROFILE_UNKNOWN unknown date format profile \"Short\"");
  // The profile is checked before the locale.
  EXPECT_EQ(date("en_US", "Short", ""), "I18N_FORMAT_PROFILE_UNKNOWN unknown date format profile \"Short\"");
  // With a known profile the locale's own problem is reported: the underscore is not a separator
  // in a language tag.
  EXPECT_EQ(date("en_US", "short", ""),
            "I18N_FORMAT_LOCALE invalid format locale \"en_US\": The given language subtag is invalid");
}

// Strict text as the parser formats it, and the same date as segments, for every day of a few
// years in several locales and calendars.
TEST(RoundTrip, EveryDayReadsBack) {
  // A registry of its own, with profiles named after the lengths, so the loop below can find a
  // profile from a length.
  format_registry::FormatRegistrySpec registry;
  for (const TemporalLength length : {TemporalLength::short_, TemporalLength::medium, TemporalLength::long_}) {
    const std::string name(format_registry::enum_text(length));
    // The window from 1950 to 2049 holds the three years tested, so a short English text with
    // "51", "00" or "24" reads back as the year it was written from.
    registry.date[name] = {length, DateInputProfile{strict, 1950}};
    registry.date[name + "_boxes"] = {length, DateInputProfile{segments, 1950}};
  }
  const std::vector<std::pair<const char*, TemporalLength>> cases = {
      {"en", TemporalLength::short_},
      {"en", TemporalLength::medium},
      {"en-GB", TemporalLength::long_},
      {"de", TemporalLength::short_},
      {"de", TemporalLength::long_},
      {"ar", TemporalLength::short_},
      {"ar-SA", TemporalLength::medium},
      {"fa-IR", TemporalLength::short_},
      {"fa-IR", TemporalLength::long_},
      {"th-TH", TemporalLength::long_},
      {"en-u-ca-coptic", TemporalLength::medium},
      {"am-u-ca-ethiopic", TemporalLength::long_},
      {"hi-u-ca-indian", TemporalLength::medium},
      {"ko", TemporalLength::medium},
      {"en-u-ca-islamic-civil", TemporalLength::short_},
  };
  for (const auto& [locale_text, length] : cases) {
    const std::string profile(format_registry::enum_text(length));
    const auto locale = icu_locale::parse_format_locale(locale_text);
    // Prepared here for its digits, which are needed to write the segments as a user of the locale
    // would type them.
    const auto setup =
        temporal_input::prepare_temporal_input(*locale, temporal_input::TemporalKind::date, strict, length, profile);
    ASSERT_TRUE(setup) << locale_text;
    // The formatter the set-up derives its layout from.
    const auto formatter =
        temporal_format::temporal_formatter(*locale, {temporal_format::TemporalFieldSet::date, length});
    ASSERT_TRUE(formatter) << locale_text;
    // A reference into the formatter that the handle above keeps; the handle has to outlive the
    // loops below.
    const auto& parser = **formatter;
    const auto& digits = (*setup)->digits;
    const auto local = [&](std::int32_t number) {
      std::string text;
      for (const char digit : std::to_string(number)) text += digits[digit - '0'];
      return text;
    };
    for (const int year : {1951, 2000, 2024}) {
      for (int day = 0; day < 366; ++day) {
        // Moments are in UTC, where a day has the same length all year, so adding whole days lands
        // on midnight again.
        const UDate moment = temporal_format::iso_moment({year, 1, 1}) + day * 86'400'000.0;
        const auto iso = temporal_format::iso_date_time_at(moment);
        // Day 365 exists in the leap years 2000 and 2024; in 1951 it is already January 1 of the
        // next year and ends the loop.
        if (iso.year != year) break;
        const std::string expected = valid_date(iso.year, iso.month, iso.day);
        // value() throws when nothing was written, which fails the test at once instead of going
        // on with an empty text.
        const std::string text = temporal_format::format_moment(parser, moment).value();
        ASSERT_EQ(outcome(temporal_input::parse_date_json(registry, locale_text, profile, text)), expected)
            << locale_text << " " << text;

        const auto calendar = temporal_format::calendar_at(parser, moment).value();
        UErrorCode status = U_ZERO_ERROR;
        const std::string type = calendar->getType();
        // ICU's extended year for the Buddhist calendar is the Gregorian one, so 2024 would be
        // typed instead of 2567. For the other calendars the extended year counts on without an
        // era, which suits segments, as they have no field for one.
        const auto year_field = type == "buddhist" ? UCAL_YEAR : UCAL_EXTENDED_YEAR;
        const std::string year_text = local(calendar->get(year_field, status));
        // ICU counts months from 0 and the segment from 1. The number is used even in layouts that
        // spell the month out, since month segments take both forms.
        const std::string month_text = local(calendar->get(UCAL_MONTH, status) + 1);
        const std::string day_text = local(calendar->get(UCAL_DATE, status));
        ASSERT_EQ(outcome(temporal_input::parse_date_segments_json(registry, locale_text, profile + "_boxes",
                                                                   {year_text, month_text, day_text})),
                  expected)
            << locale_text << " " << year_text << "-" << month_text << "-" << day_text;
      }
    }
  }
}

// Steps of 7 minutes reach each hour of the day with changing minutes, at a fraction of the cost
// of trying 1,440 texts for a profile and locale.
TEST(RoundTrip, EveryMinuteReadsBack) {
  format_registry::FormatRegistrySpec registry;
  registry.time["short"] = {TemporalLength::short_, TimeInputProfile{strict}};
  registry.time["medium"] = {TemporalLength::medium, TimeInputProfile{strict}};
  registry.time["boxes"] = {TemporalLength::medium, TimeInputProfile{segments}};
  for (const char* locale_text : {"en", "en-GB", "de", "ar", "ko", "fa-IR", "hi", "en-u-hc-h23", "en-GB-u-hc-h12"}) {
    const auto locale = icu_locale::parse_format_locale(locale_text);
    for (const char* profile : {"short", "medium"}) {
      // The first letter tells the two profile names in the list apart; another name beginning
      // with "s" would be taken as short.
      const TemporalLength length = profile[0] == 's' ? TemporalLength::short_ : TemporalLength::medium;
      const auto setup =
          temporal_input::prepare_temporal_input(*locale, temporal_input::TemporalKind::time, strict, length, profile);
      ASSERT_TRUE(setup) << locale_text;
      const auto parser =
          temporal_format::temporal_formatter(*locale, {temporal_format::TemporalFieldSet::time_of_day, length});
      ASSERT_TRUE(parser) << locale_text;
      for (int minute_of_day = 0; minute_of_day < 24 * 60; minute_of_day += 7) {
        const int hour = minute_of_day / 60;
        const int minute = minute_of_day % 60;
        // A short text shows no seconds, so they must be 0 to read back. At medium length they
        // vary: minute 833 is 13:53, and 833 % 59 gives second 7.
        const int second = length == TemporalLength::short_ ? 0 : minute_of_day % 59;
        // The casts are needed because narrowing inside braces does not compile; the values are
        // small enough to fit.
        const UDate moment =
            temporal_format::iso_moment({2024, 3, 1, static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                                         static_cast<std::uint8_t>(second)});
        const std::string text = temporal_format::format_moment(**parser, moment).value();
        ASSERT_EQ(outcome(temporal_input::parse_time_json(registry, locale_text, profile, text)),
                  valid_time(hour, minute, second))
            << locale_text << " " << text;
      }
    }
    // The length must be that of the registered "boxes" profile, because this layout decides which
    // segments are passed to the parser.
    const auto boxes = temporal_input::prepare_temporal_input(*locale, temporal_input::TemporalKind::time, segments,
                                                              TemporalLength::medium, "boxes");
    // Layout and digits are references into the prepared set-up, so `boxes` must stay alive while
    // they are used.
    const auto& layout = (*boxes)->layout;
    const auto& digits = (*boxes)->digits;
    const auto local = [&](int number) {
      std::string text;
      for (const char digit : std::to_string(number)) text += digits[digit - '0'];
      return text;
    };
    for (int hour = 0; hour < 24; ++hour) {
      const bool twelve = layout.has(temporal_input::TemporalField::day_period);
      // The hour as a twelve-hour clock shows it: 0 becomes 12, 12 stays 12 and 13 becomes 1.
      // Layouts without a day period show the hour unchanged.
      const int shown = twelve ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
      std::optional<std::string> period;
      // The period stays absent for 24-hour layouts, where one with text would be refused as
      // unexpected. The index relies on the morning's name coming first and the afternoon's
      // second; a layout with a single name uses that one throughout.
      if (twelve) period = layout.day_periods[hour >= 12 && layout.day_periods.size() > 1 ? 1 : 0].name;
      // The texts made by local() are temporaries that last until the end of this statement, long
      // enough for the call that reads them.
      const auto result = temporal_input::parse_time_segments_json(registry, locale_text, "boxes",
                                                                   {local(shown), local(31), local(7), period});
      ASSERT_EQ(outcome(result), valid_time(hour, 31, 7)) << locale_text << " " << hour;
    }
  }
}

// Uses tables with overlapping and repeated names, to fix rules that the locale tables above do
// not bring out.
TEST(NameMatching, LongestNameAndAmbiguity) {
  // "Ma" is a prefix of "Mar" and comes first in the list, and "Mx" stands for two months.
  const std::vector<temporal_input::MonthNameEntry> names = {{"Ma", {5}}, {"Mar", {3}}, {"Mx", {6, 7}}};
  // The longest name wins whatever its place in the list. The match gives the month as a decimal
  // number and leaves the text after the name in `rest` for the caller to judge.
  EXPECT_EQ(temporal_input::match_month_name(names, "Mar 1")->text, "3");
  EXPECT_EQ(temporal_input::match_month_name(names, "Mar 1")->rest, " 1");
  // "Mar" does not fit, so the shorter "Ma" matches and the y is left over; the matcher itself
  // does not object to it.
  EXPECT_EQ(temporal_input::match_month_name(names, "May")->text, "5");
  // A name shared by several months is an error with a state of its own, instead of a choice of
  // the first.
  EXPECT_EQ(temporal_input::match_month_name(names, "Mx").error(),
            (temporal_input::FieldScanError{temporal_input::ParseState::ambiguous, "ambiguous_month_name"}));
  // Unlike months, a day period shared by both halves of the day is not an error: the first entry
  // wins, so "a" is am. The result follows the entry's flag and not its name, which is why the
  // entry named "am" but flagged true gives "pm".
  const std::vector<temporal_input::DayPeriodEntry> periods = {{"a", false}, {"a", true}, {"am", true}};
  EXPECT_EQ(temporal_input::match_day_period(periods, "a")->text, "am");
  EXPECT_EQ(temporal_input::match_day_period(periods, "am")->text, "pm");

  temporal_input::TemporalInputLayout layout;
  layout.fields = {temporal_input::TemporalField::month};
  // There is one separator more than there are fields: one before the first field, one between
  // neighbours and one after the last.
  layout.separators = {"", ""};
  layout.month_is_numeric = false;
  layout.month_names = names;
  // Indexed by digit value, so entry 0 must be the locale's zero.
  const temporal_input::LocaleDigits digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // The ambiguity found by the matcher has to come through the scanner and into the JSON, with its
  // state and reason unchanged.
  const auto ambiguous = temporal_input::scan_strict_date_text(layout, "Mx", digits);
  EXPECT_EQ(temporal_input::write_date_parse_value(
                temporal_input::scan_failure<temporal_input::DateValue>(ambiguous.error())),
            failed("ambiguous", "ambiguous_month_name"));
  // A layout made by hand without its last separator reads it as empty.
  layout.separators = {""};
  // The scan keeps a field as ASCII digits, so a month typed by name arrives as "3", in the form a
  // typed number has.
  EXPECT_EQ(temporal_input::scan_strict_date_text(layout, "Mar", digits).value()[temporal_input::TemporalField::month],
            "3");
}

}  // namespace
