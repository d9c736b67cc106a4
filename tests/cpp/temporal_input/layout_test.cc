/*
 * Checks how a locale, a kind and a length become an input layout: the editable fields in text
 * order, the literal text around them, and the month and day-period names a reader may type. Most
 * cases go through prepare_temporal_input by way of the setup helper and inspect the shared
 * result. The others call single steps directly, with formatters or parts built by hand, to reach
 * errors and edge cases. Expected strings come from ICU's locale data, so different data can
 * change them without any change in the parsing code.
 */
#include <gtest/gtest.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <string>
#include <vector>

#include "icu_locale/format_locale.h"
#include "temporal_input/temporal_input.h"

namespace {

using format_registry::TemporalInputMode;
using format_registry::TemporalLength;
using temporal_input::DayPeriodEntry;
using temporal_input::TemporalField;
using temporal_input::TemporalInputLayout;
using temporal_input::TemporalKind;

// One-letter aliases let the tables below read as field sequences; minute is Mi because M is taken
// by month.
constexpr TemporalField Y = TemporalField::year;
constexpr TemporalField M = TemporalField::month;
constexpr TemporalField D = TemporalField::day;
constexpr TemporalField H = TemporalField::hour;
constexpr TemporalField Mi = TemporalField::minute;
constexpr TemporalField S = TemporalField::second;
constexpr TemporalField P = TemporalField::day_period;

// A tag that does not parse is reported but does not stop the test: the helper goes on with the
// root locale, so later mismatches in the same test may only be a consequence.
icu::Locale locale(const char* text) {
  auto parsed = icu_locale::parse_format_locale(text);
  EXPECT_TRUE(parsed) << text;
  return parsed.value_or(icu::Locale::getRoot());
}

// Fixes the mode to strict_text and the profile name to "p", which is the name error messages then
// quote. On failure the result is a null pointer, so a caller that wants to survive a refusal has
// to check before dereferencing.
std::shared_ptr<const temporal_input::TemporalInputSetup> setup(const char* locale_text, TemporalKind kind,
                                                                TemporalLength length) {
  auto made =
      temporal_input::prepare_temporal_input(locale(locale_text), kind, TemporalInputMode::strict_text, length, "p");
  // The streamed text is evaluated only when the expectation fails, so error() is not touched
  // while a value is present.
  EXPECT_TRUE(made) << locale_text << ": " << made.error().message;
  return made.value_or(nullptr);
}

// Keeps the order of the layout and drops the month numbers, so one comparison covers both the
// names and their sorting.
std::vector<std::string> month_names(const TemporalInputLayout& layout) {
  std::vector<std::string> names;
  for (const auto& entry : layout.month_names) names.push_back(entry.name);
  return names;
}

// One row of expectations. Separators has one entry more than fields: entry i stands before field
// i and the last one follows the final field, so {M, D, Y} goes with four strings, the outer ones
// empty when the text starts and ends with a field.
struct LayoutCase {
  const char* locale;
  TemporalKind kind;
  TemporalLength length;
  std::vector<TemporalField> fields;
  std::vector<std::string> separators;
  // Also true for time rows, which have no month at all.
  bool month_is_numeric;
};

TEST(TemporalLayout, ReadsFieldsAndSeparatorsFromTheFormattedSample) {
  const std::vector<LayoutCase> cases = {
      {"en", TemporalKind::date, TemporalLength::short_, {M, D, Y}, {"", "/", "/", ""}, true},
      {"en", TemporalKind::date, TemporalLength::medium, {M, D, Y}, {"", " ", ", ", ""}, false},
      {"en", TemporalKind::date, TemporalLength::long_, {M, D, Y}, {"", " ", ", ", ""}, false},
      {"en", TemporalKind::time, TemporalLength::short_, {H, Mi, P}, {"", ":", "\u202F", ""}, true},
      {"en", TemporalKind::time, TemporalLength::medium, {H, Mi, S, P}, {"", ":", ":", "\u202F", ""}, true},
      {"en",
       TemporalKind::datetime,
       TemporalLength::long_,
       {M, D, Y, H, Mi, S, P},
       {"", " ", ", ", " at ", ":", ":", "\u202F", ""},
       false},
      {"en-GB", TemporalKind::date, TemporalLength::short_, {D, M, Y}, {"", "/", "/", ""}, true},
      {"en-GB", TemporalKind::datetime, TemporalLength::short_, {D, M, Y, H, Mi}, {"", "/", "/", ", ", ":", ""}, true},
      {"de", TemporalKind::time, TemporalLength::medium, {H, Mi, S}, {"", ":", ":", ""}, true},
      {"de", TemporalKind::date, TemporalLength::long_, {D, M, Y}, {"", ". ", " ", ""}, false},
      // The right-to-left marks around the slashes are gone.
      {"ar", TemporalKind::date, TemporalLength::short_, {D, M, Y}, {"", "/", "/", ""}, true},
      // The Hijri era stays in the last separator, to be typed as shown.
      {"ar-SA", TemporalKind::date, TemporalLength::short_, {D, M, Y}, {"", "/", "/", " \u0647\u0640"}, true},
      {"th-TH", TemporalKind::date, TemporalLength::medium, {D, M, Y}, {"", " ", " ", ""}, false},
      // Persian digits are the locale's own, so the month is numeric.
      {"fa-IR", TemporalKind::date, TemporalLength::short_, {Y, M, D}, {"", "/", "/", ""}, true},
      {"en-u-ca-coptic", TemporalKind::date, TemporalLength::medium, {M, D, Y}, {"", " ", ", ", " ERA1"}, false},
  };
  for (const LayoutCase& item : cases) {
    const auto made = setup(item.locale, item.kind, item.length);
    // Stops here on a null setup, since the next lines dereference it.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->layout.fields, item.fields) << item.locale;
    EXPECT_EQ(made->layout.separators, item.separators) << item.locale;
    EXPECT_EQ(made->layout.month_is_numeric, item.month_is_numeric) << item.locale;
    // Names are collected only when the month is written as a word; a numeric month or a plain
    // time leaves the list empty.
    EXPECT_EQ(made->layout.month_names.empty(), item.month_is_numeric || item.kind == TemporalKind::time)
        << item.locale;
    // Day-period names are present exactly when the layout has such a field: English short time
    // has both, German medium time has neither.
    EXPECT_EQ(made->layout.day_periods.empty(), !made->layout.has(P)) << item.locale;
  }
}

// The fixed indexes in this test rest on the sorting: "Apr" comes before "Aug" because p is less
// than u, and calendar order plays no part.
TEST(TemporalLayout, CollectsMonthNamesInByteOrder) {
  const auto medium = setup("en", TemporalKind::date, TemporalLength::medium);
  EXPECT_EQ(month_names(medium->layout), (std::vector<std::string>{"Apr", "Aug", "Dec", "Feb", "Jan", "Jul", "Jun",
                                                                   "Mar", "May", "Nov", "Oct", "Sep"}));
  // Months count from 1, so April, first in byte order, carries 4. The value is a list, not a
  // single number.
  EXPECT_EQ(medium->layout.month_names[0].months, std::vector<std::uint8_t>{4});
  // British "Sept" still sorts last, hence index 11.
  EXPECT_EQ(setup("en-GB", TemporalKind::date, TemporalLength::medium)->layout.month_names[11].name, "Sept");
  // A datetime layout collects month names too, here in the long form.
  EXPECT_EQ(setup("en", TemporalKind::datetime, TemporalLength::long_)->layout.month_names[0].name, "April");

  // Thirteen months, the short thirteenth included, although ISO 2024 starts in the fourth.
  const auto coptic = setup("en-u-ca-coptic", TemporalKind::date, TemporalLength::long_);
  // Fatal on purpose: index 9 is read next and must exist.
  ASSERT_EQ(coptic->layout.month_names.size(), 13u);
  EXPECT_EQ(coptic->layout.month_names[9].name, "Nasie");
  EXPECT_EQ(coptic->layout.month_names[9].months, std::vector<std::uint8_t>{13});
  EXPECT_EQ(setup("am-u-ca-ethiopic", TemporalKind::date, TemporalLength::long_)->layout.month_names.size(), 13u);

  // A Buddhist calendar is Gregorian underneath: the months are the ISO ones.
  const auto thai = setup("th-TH", TemporalKind::date, TemporalLength::long_);
  // getType() returns a C string; comparing it with a string_view compares the characters instead
  // of the addresses.
  EXPECT_EQ(thai->calendar->getType(), std::string_view("buddhist"));
  ASSERT_EQ(thai->layout.month_names.size(), 12u);
  EXPECT_EQ(thai->layout.month_names[7].name, "\u0E21\u0E01\u0E23\u0E32\u0E04\u0E21");  // January
  // January sorts eighth among the Thai names but still maps to month 1.
  EXPECT_EQ(thai->layout.month_names[7].months, std::vector<std::uint8_t>{1});

  const auto persian = setup("fa-IR", TemporalKind::date, TemporalLength::long_);
  // Digits are stored as UTF-8 strings indexed by their value, so entry 1 is the Persian one.
  EXPECT_EQ(persian->digits[1], "\u06F1");
  EXPECT_EQ(persian->layout.month_names.size(), 12u);
}

TEST(TemporalLayout, CollectsDayPeriods) {
  // The flag is true for the afternoon name.
  EXPECT_EQ(setup("en", TemporalKind::time, TemporalLength::short_)->layout.day_periods,
            (std::vector<DayPeriodEntry>{{"AM", false}, {"PM", true}}));
  EXPECT_EQ(setup("ar", TemporalKind::datetime, TemporalLength::short_)->layout.day_periods,
            (std::vector<DayPeriodEntry>{{"\u0635", false}, {"\u0645", true}}));
  // The 24-hour keyword removes the day period, where plain "en" gives {H, Mi, P} for the same
  // length.
  EXPECT_EQ(setup("en-u-hc-h23", TemporalKind::time, TemporalLength::short_)->layout.fields,
            (std::vector<TemporalField>{H, Mi}));

  // Names equal for morning and afternoon are listed once, as the morning.
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(u"h:mm a", icu::Locale::getEnglish(), status);
  icu::DateFormatSymbols symbols(icu::Locale::getEnglish(), status);
  const icu::UnicodeString same[] = {u"x", u"x"};
  // Has to come before setDateFormatSymbols, which copies the symbols; a later change to them
  // would not reach the formatter.
  symbols.setAmPmStrings(same, 2);
  formatter.setDateFormatSymbols(symbols);
  // ICU calls do nothing once the status holds a failure, so this one check covers both
  // constructors above.
  ASSERT_TRUE(U_SUCCESS(status));
  EXPECT_EQ(temporal_input::inspect_time_parts(formatter).value(), (std::vector<DayPeriodEntry>{{"x", false}}));
}

// Compares shared pointers, so equality means the very same object. Locale, kind and length decide
// which setup is returned: another mode ("segments") and another profile name ("q") still yield
// the first one, while another kind does not.
TEST(TemporalLayout, EachCombinationIsDerivedOnce) {
  const auto first = setup("en-GB", TemporalKind::date, TemporalLength::long_);
  EXPECT_EQ(setup("en-GB", TemporalKind::date, TemporalLength::long_), first);
  auto segments = temporal_input::prepare_temporal_input(locale("en-GB"), TemporalKind::date,
                                                         TemporalInputMode::segments, TemporalLength::long_, "q");
  EXPECT_EQ(segments.value(), first);
  EXPECT_NE(setup("en-GB", TemporalKind::datetime, TemporalLength::long_), first);
}

// The second element is the calendar name as the message prints it; two Islamic variants share one
// name. Dates and datetimes are both refused, and the message says "date profile" for either.
TEST(TemporalCalendar, RefusesCalendarsThatNeedErasOrLeapMonths) {
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"zh-u-ca-chinese", "Chinese"},
      {"ko-u-ca-dangi", "Dangi"},
      {"he-u-ca-hebrew", "Hebrew"},
      {"ar-u-ca-islamic", "HijriSimulatedMecca"},
      {"ar-u-ca-islamic-rgsa", "HijriSimulatedMecca"},
      {"ja-u-ca-japanese", "Japanese"},
      {"zh-TW-u-ca-roc", "Roc"},
  };
  for (const auto& [locale_text, name] : refused) {
    for (const TemporalKind kind : {TemporalKind::date, TemporalKind::datetime}) {
      const auto made = temporal_input::prepare_temporal_input(locale(locale_text), kind, TemporalInputMode::segments,
                                                               TemporalLength::medium, "d");
      ASSERT_FALSE(made) << locale_text;
      EXPECT_EQ(made.error().code, "I18N_DATE_INPUT_CALENDAR");
      EXPECT_EQ(made.error().message,
                std::string("date profile \"d\" needs explicit era or leap-month fields for calendar ") + name);
    }
  }
  // Accepted calendars. Some tags name theirs with a keyword, while others, such as th-TH, get it
  // from the region.
  for (const char* locale_text :
       {"th-TH", "en-u-ca-coptic", "am-u-ca-ethiopic", "am-u-ca-ethiopic-amete-alem", "en-u-ca-gregory",
        "ar-u-ca-islamic-civil", "ar-u-ca-islamic-tbla", "ar-SA", "hi-u-ca-indian", "en-u-ca-iso8601", "fa-IR"}) {
    EXPECT_TRUE(setup(locale_text, TemporalKind::date, TemporalLength::short_)) << locale_text;
  }
  // Times are never restricted.
  EXPECT_TRUE(setup("ja-u-ca-japanese", TemporalKind::time, TemporalLength::short_));
}

TEST(TemporalInputMode, RefusesProfilesWithoutTheRequiredMode) {
  using format_registry::DateInputProfile;
  using format_registry::DateTimeInputProfile;
  using format_registry::TimeInputProfile;
  format_registry::FormatRegistrySpec registry;
  registry.date["plain"] = {};
  registry.date["typed"] = {TemporalLength::short_, DateInputProfile{TemporalInputMode::strict_text, 1950}};
  registry.time["plain"] = {};
  registry.time["boxes"] = {TemporalLength::short_, TimeInputProfile{TemporalInputMode::segments}};
  registry.datetime["plain"] = {};
  registry.datetime["boxes"] = {TemporalLength::short_, {}, DateTimeInputProfile{TemporalInputMode::segments, {}}};

  const auto strict = TemporalInputMode::strict_text;
  const auto segments = TemporalInputMode::segments;
  // The result points at the registry's own entry, not at a copy, so it is usable only as long as
  // that entry exists.
  EXPECT_EQ(temporal_input::date_input_mode(registry.date, "typed", strict).value(), &registry.date["typed"]);
  // Holds the diagnostic by value, because each call below returns a temporary.
  struct Case {
    i18n_common::I18nDiagnostic error;
    std::string_view code;
    std::string message;
  };
  // The rows follow the order of the checks: the name is looked up first, case-sensitively, then
  // an input mode must be declared, then it must match the requested one. A mismatch reports
  // I18N_DATE_INPUT_MODE for dates but I18N_TEMPORAL_INPUT_MODE for times and datetimes. The last
  // row shows that control characters in a name are escaped in the message.
  const std::vector<Case> cases = {
      {temporal_input::date_input_mode(registry.date, "Typed", strict).error(), "I18N_FORMAT_PROFILE_UNKNOWN",
       "unknown date format profile \"Typed\""},
      {temporal_input::date_input_mode(registry.date, "plain", strict).error(), "I18N_DATE_INPUT_MODE",
       "date format profile \"plain\" does not declare an input mode"},
      {temporal_input::date_input_mode(registry.date, "typed", segments).error(), "I18N_DATE_INPUT_MODE",
       "date format profile \"typed\" does not declare segments input"},
      {temporal_input::time_input_mode(registry.time, "plain", strict).error(), "I18N_TIME_INPUT_MODE",
       "time format profile \"plain\" does not declare an input mode"},
      {temporal_input::time_input_mode(registry.time, "boxes", strict).error(), "I18N_TEMPORAL_INPUT_MODE",
       "time format profile \"boxes\" does not declare strict_text input"},
      {temporal_input::datetime_input_mode(registry.datetime, "plain", segments).error(), "I18N_DATETIME_INPUT_MODE",
       "datetime format profile \"plain\" does not declare an input mode"},
      {temporal_input::datetime_input_mode(registry.datetime, "boxes", strict).error(), "I18N_TEMPORAL_INPUT_MODE",
       "datetime format profile \"boxes\" does not declare strict_text input"},
      {temporal_input::time_input_mode(registry.time, "x\n", strict).error(), "I18N_FORMAT_PROFILE_UNKNOWN",
       "unknown time format profile \"x\\n\""},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(item.error.code, item.code);
    EXPECT_EQ(item.error.message, item.message);
  }
}

temporal_input::LocaleDigits ascii_digits() { return {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}; }

// Joins code and message so one comparison checks both. An unexpected success is recorded and
// returns an empty string, which also avoids reading an error that is not there.
std::string inspect_error(const temporal_input::FormattedParts& parts) {
  const auto layout = temporal_input::inspect_temporal_profile(parts, ascii_digits(), "p");
  EXPECT_FALSE(layout);
  return layout ? "" : std::string(layout.error().code) + " " + layout.error().message;
}

TEST(TemporalLayout, RefusesSamplesInputCannotRead) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::SimpleDateFormat weekday(u"EEEE, MMMM d, y", icu::Locale::getEnglish(), status);
  const auto parts = temporal_input::format_to_parts(weekday, 0.0);
  ASSERT_TRUE(parts);
  EXPECT_EQ(inspect_error(*parts),
            "I18N_TEMPORAL_INPUT_UNSUPPORTED temporal profile \"p\" needs the unsupported field \"weekday\"");
  const icu::SimpleDateFormat fraction(u"HH:mm:ss.SSS", icu::Locale::getEnglish(), status);
  EXPECT_EQ(inspect_error(temporal_input::format_to_parts(fraction, 0.0).value()),
            "I18N_TEMPORAL_INPUT_UNSUPPORTED temporal profile \"p\" needs the unsupported field \"fractionalSecond\"");

  // Hand-made parts: ICU's field numbers (1 year, 2 month, 3 day, 0 era).
  EXPECT_EQ(inspect_error({"AD", {{0, 0, 2}}}),
            "I18N_TEMPORAL_INPUT_UNSUPPORTED temporal profile \"p\" resolved no editable fields");
  // Each part is a field number, a begin and an exclusive end, counted in UTF-8 bytes. Here the
  // month begins at 2, inside the year's 0 to 4.
  EXPECT_EQ(inspect_error({"1987", {{1, 0, 4}, {2, 2, 3}}}),
            "I18N_TEMPORAL_INPUT_DATA temporal profile \"p\" returned overlapping or invalid parts");
  // End 5 lies past the four bytes of text.
  EXPECT_EQ(inspect_error({"1987", {{1, 0, 5}}}),
            "I18N_TEMPORAL_INPUT_DATA temporal profile \"p\" returned overlapping or invalid parts");
  // An empty range, 2 to 2, is invalid as well.
  EXPECT_EQ(inspect_error({"1987", {{1, 2, 2}}}),
            "I18N_TEMPORAL_INPUT_DATA temporal profile \"p\" returned overlapping or invalid parts");
  // The year ends at 4 and the month begins at 4, so nothing visible would tell a reader where one
  // stops.
  EXPECT_EQ(inspect_error({"198711", {{1, 0, 4}, {2, 4, 6}}}),
            "I18N_TEMPORAL_INPUT_UNSUPPORTED temporal profile \"p\" has no visible separator between fields");
  // A direction mark alone is no separator.
  EXPECT_EQ(inspect_error({"1987\u200F11", {{2, 7, 9}, {1, 0, 4}}}),
            "I18N_TEMPORAL_INPUT_UNSUPPORTED temporal profile \"p\" has no visible separator between fields");

  // Reported out of order, read in text order; the era is a separator's text.
  const auto layout = temporal_input::inspect_temporal_profile(
      {"23.11.1987 AD", {{0, 11, 13}, {1, 6, 10}, {3, 0, 2}, {2, 3, 5}}}, ascii_digits(), "p");
  ASSERT_TRUE(layout);
  // Sorted by begin offset: day at 0, month at 3, year at 6.
  EXPECT_EQ(layout->fields, (std::vector<TemporalField>{D, M, Y}));
  // The era at 11 is no editable field, so bytes 10 to 13, the space included, become the closing
  // separator.
  EXPECT_EQ(layout->separators, (std::vector<std::string>{"", ".", ".", " AD"}));
  EXPECT_TRUE(layout->month_is_numeric);
}

TEST(TemporalLayout, RequiredFields) {
  const std::vector<TemporalField> shown = {D, M, Y};
  const std::vector<TemporalField> date = {Y, M, D};
  const std::vector<TemporalField> datetime = {Y, M, D, H, Mi};
  // Only presence counts: D, M, Y satisfies a request written Y, M, D.
  EXPECT_TRUE(temporal_input::check_required_temporal_fields(shown, date, "p"));
  // Hour and minute are absent from the shown fields; the message names the profile but not the
  // fields it lacks.
  const auto missing = temporal_input::check_required_temporal_fields(shown, datetime, "p");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "I18N_TEMPORAL_INPUT_UNSUPPORTED");
  EXPECT_EQ(missing.error().message, "temporal profile \"p\" did not resolve the required fields");
}

}  // namespace
