/*
 * Checks that formatters write a moment's date, time or both as a locale and its keywords ask, and
 * that ISO fields and moments convert into each other without loss. Small helpers parse the locale
 * text, fetch a formatter and write a value as UTF-8, so the tables compare literal texts. Where
 * literals would be too many, the expected pattern is rebuilt through ICU's own calls and compared
 * with the formatter's. Later tests walk the calendar day by day and read a formatter's calendar
 * at a moment. The test of patterns kept apart depends on its locale texts being new to the
 * process when it starts.
 */
#include "temporal_format/temporal_formatter.h"

#include <gtest/gtest.h>
#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/simpleformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include <string>
#include <tuple>
#include <vector>

#include "icu_locale/format_locale.h"
#include "icu_locale/icu_setup.h"

namespace {

using format_registry::TemporalLength;
using temporal_format::IsoDateTime;
using temporal_format::TemporalFieldSet;

constexpr TemporalFieldSet kDate = TemporalFieldSet::date;
constexpr TemporalFieldSet kTime = TemporalFieldSet::time_of_day;
constexpr TemporalFieldSet kDateTime = TemporalFieldSet::date_and_time;

// Both the day and the hour lie above 12, so a swapped day and month or a wrong hour cycle shows
// up in the text: 13:47 reads 1:47 PM or 13:47.
const IsoDateTime kSample{1987, 11, 23, 13, 47, 59, 0};

// Zone and era stay at the spec's defaults here. The text after << is evaluated when an
// expectation fails, so error() is read just in that case.
temporal_format::TemporalFormatter formatter(const char* locale_text, TemporalFieldSet fields, TemporalLength length) {
  const auto locale = icu_locale::parse_format_locale(locale_text);
  EXPECT_TRUE(locale) << locale_text;
  auto made = temporal_format::temporal_formatter(*locale, {fields, length});
  EXPECT_TRUE(made) << locale_text << ": " << made.error();
  return *made;
}

// A failed write is reported here and becomes an empty text, so the caller's comparison still runs
// and names its case.
std::string format(const char* locale_text, TemporalFieldSet fields, TemporalLength length,
                   const IsoDateTime& value = kSample) {
  const auto text =
      temporal_format::format_moment(*formatter(locale_text, fields, length), temporal_format::iso_moment(value));
  EXPECT_TRUE(text);
  return text.value_or("");
}

// The short date has a two-digit year in "en" but four digits in "en-GB", and the joint between
// date and time changes with the length: a comma at short, " at " at long.
TEST(TemporalFormatter, WritesEachFieldSetAtEachLength) {
  const std::vector<std::tuple<const char*, TemporalFieldSet, TemporalLength, std::string>> cases = {
      {"en", kDate, TemporalLength::short_, "11/23/87"},
      {"en", kDate, TemporalLength::medium, "Nov 23, 1987"},
      {"en", kDate, TemporalLength::long_, "November 23, 1987"},
      // CLDR writes a narrow no-break space before the day period.
      {"en", kTime, TemporalLength::short_, "1:47\u202FPM"},
      {"en", kTime, TemporalLength::medium, "1:47:59\u202FPM"},
      {"en", kTime, TemporalLength::long_, "1:47:59\u202FPM"},  // no zone at long
      {"en", kDateTime, TemporalLength::short_, "11/23/87, 1:47\u202FPM"},
      {"en", kDateTime, TemporalLength::long_, "November 23, 1987 at 1:47:59\u202FPM"},
      {"en-GB", kDate, TemporalLength::short_, "23/11/1987"},
      {"en-GB", kTime, TemporalLength::short_, "13:47"},
      {"de", kDateTime, TemporalLength::medium, "23.11.1987, 13:47:59"},
  };
  for (const auto& [locale, fields, length, expected] : cases) {
    EXPECT_EQ(format(locale, fields, length), expected) << locale;
  }
}

TEST(TemporalFormatter, TakesTheLocaleKeywords) {
  // The hour cycle of "hc" reaches times, which ICU's time styles would ignore.
  EXPECT_EQ(format("en-u-hc-h23", kTime, TemporalLength::short_), "13:47");
  // The keyword changes the hour cycle and leaves the rest to the locale, hence the lower-case day
  // period of British English.
  EXPECT_EQ(format("en-GB-u-hc-h12", kTime, TemporalLength::short_), "1:47\u202Fpm");
  // The digits change and the pattern does not: 11/23/87 keeps its order and slashes.
  EXPECT_EQ(format("en-u-nu-arab", kDate, TemporalLength::short_), "\u0661\u0661/\u0662\u0663/\u0668\u0667");
  // The Buddhist year is the ISO year plus 543, so 1987 becomes 2530, and the era is written along
  // with it.
  EXPECT_EQ(format("en-u-ca-buddhist", kDate, TemporalLength::medium), "Nov 23, 2530 BE");
}

// Without a keyword the region decides, so "th-TH" is Buddhist; with one the keyword wins, as
// "th-TH-u-ca-gregory" shows. The expected names are ICU's type names, which differ from the
// keyword value for Gregorian.
TEST(TemporalFormatter, ResolvesTheCalendarFromKeywordOrRegion) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"en", "gregorian"},
      {"th-TH", "buddhist"},
      {"fa-IR", "persian"},
      {"ar-SA", "islamic-umalqura"},
      {"en-u-ca-coptic", "coptic"},
      {"ja-u-ca-japanese", "japanese"},
      {"th-TH-u-ca-gregory", "gregorian"},
  };
  for (const auto& [locale, type] : cases) {
    EXPECT_EQ(formatter(locale, kDate, TemporalLength::short_)->getCalendar()->getType(), type) << locale;
  }
  EXPECT_EQ(format("th-TH", kDate, TemporalLength::long_),
            "23 \u0E1E\u0E24\u0E28\u0E08\u0E34\u0E01\u0E32\u0E22\u0E19 2530");
}

TEST(TemporalFormatter, IsProlepticGregorianInUtc) {
  // Julian dates before October 1582 would show these days ten or more days earlier.
  EXPECT_EQ(format("en", kDate, TemporalLength::long_, {1582, 10, 10}), "October 10, 1582");
  EXPECT_EQ(format("en", kDate, TemporalLength::long_, {1000, 1, 1}), "January 1, 1000");
  // ICU's Buddhist calendar derives from its Gregorian one and has the same switch to Julian
  // dates, so it must be made proleptic as well: 1000 + 543 = 1543, still on January 1.
  EXPECT_EQ(format("en-u-ca-buddhist", kDate, TemporalLength::long_, {1000, 1, 1}), "January 1, 1543 BE");
  EXPECT_EQ(format("en", kTime, TemporalLength::medium, {2024, 7, 1, 0, 0, 0}), "12:00:00\u202FAM");
  icu::UnicodeString zone;
  // The fields of a moment are UTC fields. A formatter left in the host's default zone would shift
  // the hours, and near midnight the day.
  EXPECT_EQ(formatter("en", kTime, TemporalLength::short_)->getTimeZone().getID(zone), u"GMT");
}

// Handles are compared, not texts: an equal request must return the same formatter, while a change
// of length, of field set or of the calendar keyword must return another.
TEST(TemporalFormatter, BuildsEachCombinationOnce) {
  const auto first = formatter("en-GB", kDate, TemporalLength::short_);
  EXPECT_EQ(formatter("en-GB", kDate, TemporalLength::short_), first);
  EXPECT_NE(formatter("en-GB", kDate, TemporalLength::medium), first);
  EXPECT_NE(formatter("en-GB", kDateTime, TemporalLength::short_), first);
  EXPECT_NE(formatter("en-GB-u-ca-buddhist", kDate, TemporalLength::short_), first);
}

// The pattern ICU's own calls give for `spec` in `locale`: the generator's best time for the
// skeleton, ICU's date style (its best pattern with the era added where asked), both joined by
// the locale's date-time pattern.
icu::UnicodeString icu_pattern(const icu::Locale& locale, temporal_format::TemporalFormatSpec spec) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  // Lengths other than short and medium fall through to the long style.
  const auto style = spec.length == TemporalLength::short_  ? icu::DateFormat::kShort
                     : spec.length == TemporalLength::medium ? icu::DateFormat::kMedium
                                                             : icu::DateFormat::kLong;
  icu::UnicodeString date;
  std::unique_ptr<icu::DateFormat> date_format(icu::DateFormat::createDateInstance(style, locale));
  // ICU's date factory returns a SimpleDateFormat for these styles. The cast is unchecked and
  // needed because toPattern() belongs to that class.
  static_cast<icu::SimpleDateFormat*>(date_format.get())->toPattern(date);
  if (spec.era) {
    const icu::UnicodeString skeleton = icu::DateTimePatternGenerator::staticGetSkeleton(date, status);
    icu::UnicodeString wanted(u'G');
    // Repeated y's collapse into one, which asks for the full year: a pattern with M, d and yy
    // gives a request for G, M, d and a single y. A date pattern that already shows an era is kept
    // as it is.
    for (int32_t i = 0; i < skeleton.length(); ++i) {
      if (skeleton[i] != u'y' || wanted.indexOf(u'y') < 0) wanted += skeleton[i];
    }
    if (skeleton.indexOf(u'G') < 0) date = generator->getBestPattern(wanted, status);
  }
  if (spec.fields == kDate) return date;
  // The letter j stands for the locale's preferred hour cycle, so the generator picks h or H, with
  // a day period where one is needed.
  icu::UnicodeString time_skeleton(spec.length == TemporalLength::short_ ? u"jmm" : u"jmmss");
  // A zone style counts just for a date with its time; a time alone ignores it.
  if (spec.fields == kDateTime && spec.zone == format_registry::TimeZoneNameStyle::short_) time_skeleton += u"z";
  if (spec.fields == kDateTime && spec.zone == format_registry::TimeZoneNameStyle::long_) time_skeleton += u"zzzz";
  const icu::UnicodeString time = generator->getBestPattern(time_skeleton, status);
  if (spec.fields == kTime) return time;
  const icu::SimpleFormatter joiner(generator->getDateTimeFormat(static_cast<UDateFormatStyle>(style), status), 2, 2,
                                    status);
  icu::UnicodeString joined;
  // In a CLDR date-time pattern {0} is the time and {1} the date, hence this argument order.
  joiner.format(time, date, joined, status);
  EXPECT_FALSE(U_FAILURE(status)) << u_errorName(status);
  return joined;
}

TEST(TemporalFormatter, KeepsEachSkeletonsPatternApart) {
  // Locale texts no other test uses (a region override each), so that every pattern is made
  // here, the specs of one locale one after another: a pattern kept under the locale alone
  // would be handed to the next spec.
  using format_registry::TimeZoneNameStyle;
  const std::vector<temporal_format::TemporalFormatSpec> specs = {
      {kTime, TemporalLength::short_},
      {kTime, TemporalLength::medium},
      {kDateTime, TemporalLength::short_},
      {kDateTime, TemporalLength::long_},
      {kDateTime, TemporalLength::short_, TimeZoneNameStyle::short_},
      {kDateTime, TemporalLength::long_, TimeZoneNameStyle::long_},
      {kDateTime, TemporalLength::medium},
      {kDateTime, TemporalLength::medium, TimeZoneNameStyle::none, true},
      {kDate, TemporalLength::long_},
      {kDate, TemporalLength::long_, TimeZoneNameStyle::none, true},
      {kDate, TemporalLength::short_, TimeZoneNameStyle::none, true},
      {kDate, TemporalLength::short_},
  };
  const UDate moment = temporal_format::iso_moment(kSample);
  for (const char* text : {"en-u-rg-gbzzzz", "fr-u-rg-cazzzz", "de-u-rg-atzzzz", "ja-u-rg-twzzzz", "ar-u-rg-mazzzz"}) {
    const auto locale = icu_locale::parse_format_locale(text);
    ASSERT_TRUE(locale) << text;
    // The second round asks again once patterns for the whole list exist, so a pattern overwritten
    // by a later spec is noticed too.
    for (int round = 0; round < 2; ++round) {
      for (const auto& spec : specs) {
        const auto made = temporal_format::temporal_formatter(*locale, spec);
        ASSERT_TRUE(made) << text;
        // The expected pattern is built for the locale the formatter itself reports, not for the
        // parsed one, so both sides work from the same data.
        const icu::Locale& read = (*made)->getSmpFmtLocale();
        const icu::UnicodeString expected = icu_pattern(read, spec);
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat oracle(expected, read, status);
        ASSERT_FALSE(U_FAILURE(status)) << text;
        // adoptTimeZone() takes ownership, and getGMT() returns an object ICU shares, so a clone
        // is handed over. The sample lies long after 1582, so the oracle's Julian switch has no
        // effect.
        oracle.adoptTimeZone(icu::TimeZone::getGMT()->clone());
        icu::UnicodeString written;
        icu::UnicodeString pattern;
        const std::string what = std::string(text) + " fields " + std::to_string(int(spec.fields)) + " length " +
                                 std::to_string(int(spec.length)) + " zone " + std::to_string(int(spec.zone)) +
                                 " era " + std::to_string(spec.era);
        EXPECT_EQ(icu_locale::to_utf8((*made)->toPattern(pattern)), icu_locale::to_utf8(expected)) << what;
        EXPECT_EQ(temporal_format::format_moment(**made, moment).value_or(""),
                  icu_locale::to_utf8(oracle.format(moment, written)))
            << what;
      }
    }
  }
}

TEST(IsoMoment, RoundTripsEveryDayAcrossEras) {
  const IsoDateTime epoch{1970, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(temporal_format::iso_moment(epoch), 0.0);
  // Moments count milliseconds: 1:02:03 is 3,723 seconds, and 4,000,000 nanoseconds add 4 more
  // milliseconds.
  EXPECT_EQ(temporal_format::iso_moment({1970, 1, 2, 1, 2, 3, 4'000'000}), 86'400'000.0 + 3'723'004.0);
  // Every day from -1000-01-01 to 2400-12-31, one after another.
  IsoDateTime day{-1000, 1, 1, 23, 59, 59, 0};
  // Starting at the last second of a day means that an error of one second forwards would show the
  // wrong date.
  UDate moment = temporal_format::iso_moment(day);
  for (int count = 0; count < 1'242'000; ++count) {
    const IsoDateTime back = temporal_format::iso_date_time_at(moment);
    ASSERT_EQ(temporal_format::iso_moment(back), moment) << back.year << "-" << int(back.month) << "-" << int(back.day);
    // The first pass has no day before it. Later ones must move to the next day number, or to day
    // 1 of the next month or of January a year later, so no date is skipped or repeated.
    if (count > 0) {
      const bool next_day = back.day == day.day + 1 && back.month == day.month && back.year == day.year;
      const bool next_month =
          back.day == 1 && (back.month == day.month + 1 || (back.month == 1 && back.year == day.year + 1));
      ASSERT_TRUE(next_day || next_month) << back.year << "-" << int(back.month) << "-" << int(back.day);
    }
    day = back;
    moment += 86'400'000.0;
  }
  // One millisecond before the epoch lies in second 59 of the previous day: the reading rounds
  // down, not towards zero, and drops the fraction.
  EXPECT_EQ(temporal_format::iso_date_time_at(-1.0), (IsoDateTime{1969, 12, 31, 23, 59, 59, 0}));
  // Years are counted astronomically, so year 0 exists and is a leap year.
  EXPECT_EQ(temporal_format::iso_date_time_at(temporal_format::iso_moment({0, 2, 29})), (IsoDateTime{0, 2, 29}));
}

TEST(CalendarAt, ReadsTheFormattersCalendar) {
  const auto thai = formatter("th-TH", kDate, TemporalLength::short_);
  const auto calendar = temporal_format::calendar_at(*thai, temporal_format::iso_moment(kSample));
  ASSERT_TRUE(calendar);
  UErrorCode status = U_ZERO_ERROR;
  EXPECT_EQ((*calendar)->get(UCAL_YEAR, status), 2530);
  // ICU numbers months from 0, so the constant is compared rather than 11. The hour is available
  // too, although this formatter's pattern shows just the date.
  EXPECT_EQ((*calendar)->get(UCAL_MONTH, status), UCAL_NOVEMBER);
  EXPECT_EQ((*calendar)->get(UCAL_DATE, status), 23);
  EXPECT_EQ((*calendar)->get(UCAL_HOUR_OF_DAY, status), 13);
}

}  // namespace
