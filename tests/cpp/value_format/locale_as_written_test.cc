// Dates, times, zone names and lists of locales written with more than ICU reads, or with parts
// ICU has no bundle for, against the same given the whole locale as written: ours gives ICU only
// what it reads of a locale, and must write the same. ICU is given the locale as written, root
// where no bundle below root has data (whole_locale_oracle.h).
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/listformatter.h>
#include <unicode/simpleformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/ures.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "icu_locale/canonical_locale.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/known_code_texts.h"
#include "temporal_format/temporal_formatter.h"
#include "value_format/zone_name.h"
#include "value_format_test_support.h"
#include "whole_locale_oracle.h"

namespace {

using value_format::IsoDateTime;
using value_format_test::registry;
using value_format_test::shown;


// Every locale ICU lists, with a region it has no bundle for, then the locales written around.
std::vector<std::string> written_tags() {
  // Texts of known codes without a bundle first: each builds the entries its bundle's name keys,
  // which the bundle's own locale then finds.
  std::vector<std::string> tags = known_code_texts::texts(value_format_test::kKnownCodeTexts);
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t index = 0; index < count; index += value_format_test::kLocaleStride) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = available[index].toLanguageTag<std::string>(status);
    if (icu_locale::failed(status) || tag == "und") continue;
    tags.push_back(tag);
    if (*available[index].getCountry() == '\0') tags.push_back(tag + "-AQ");
  }
  tags.insert(tags.end(), std::begin(value_format_test::kWrittenAroundLocales),
              std::end(value_format_test::kWrittenAroundLocales));
  return tags;
}

constexpr UDate kWrittenMoment = 1688478420000.0;  // 2023-07-04 13:47:00 UTC

std::string written_formatted(icu::DateFormat& formatter) {
  formatter.adoptTimeZone(icu::TimeZone::getGMT()->clone());
  icu::UnicodeString text;
  formatter.format(kWrittenMoment, text);
  return icu_locale::to_utf8(text);
}

std::string icu_date_as_written(const icu::Locale& locale) {
  std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
  return formatter ? written_formatted(*formatter) : "ICU failed";
}

// A short time as ICU's pattern generator picks it for `locale` ("j", the locale's hour, and
// minutes), in ICU's formatter of that pattern for `locale`.
std::string time_as_written(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (icu_locale::failed(status)) return "ICU failed: " + icu_locale::error_text(status);
  icu::SimpleDateFormat formatter(generator->getBestPattern(u"jmm", status), locale, status);
  if (icu_locale::failed(status)) return "ICU failed: " + icu_locale::error_text(status);
  return written_formatted(formatter);
}

// A date and time in New York with its short zone name: ICU's short date pattern for `locale` and
// the pattern generator's time with a zone, joined by its short date-time pattern, in ICU's
// formatter of that pattern for `locale` with its own zone formatting.
std::string zoned_as_written(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
  auto* simple_date = dynamic_cast<icu::SimpleDateFormat*>(date.get());
  if (icu_locale::failed(status) || simple_date == nullptr) return "ICU failed";
  icu::UnicodeString date_pattern;
  simple_date->toPattern(date_pattern);
  const icu::UnicodeString time_pattern = generator->getBestPattern(u"jmmz", status);
  const icu::SimpleFormatter joiner(generator->getDateTimeFormat(UDAT_SHORT, status), 2, 2, status);
  icu::UnicodeString pattern;
  joiner.format(time_pattern, date_pattern, pattern, status);
  icu::SimpleDateFormat zoned(pattern, locale, status);
  if (icu_locale::failed(status)) return "ICU failed: " + icu_locale::error_text(status);
  zoned.adoptTimeZone(icu::TimeZone::createTimeZone(u"America/New_York"));
  icu::UnicodeString text;
  zoned.format(kWrittenMoment, text);
  return icu_locale::to_utf8(text);
}

std::string icu_list_as_written(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(
      icu::ListFormatter::createInstance(locale, ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
  const icu::UnicodeString items[] = {u"a", u"b", u"c"};
  icu::UnicodeString text;
  if (!icu_locale::failed(status)) formatter->format(items, 3, text, status);
  return icu_locale::failed(status) ? "ICU failed: " + icu_locale::error_text(status) : icu_locale::to_utf8(text);
}

std::string zone_name_of(const icu::Locale& locale, const char16_t* zone, format_registry::TimeZoneNameStyle style) {
  const auto name = value_format::specific_zone_name(locale, zone, -14400, 1688478420, style);
  return name ? icu_locale::to_utf8(*name) : "failed: " + name.error();
}

// Whether ICU has a bundle of exactly this name.
bool is_bundle(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, name, &status);
  ures_close(bundle);
  return status == U_ZERO_ERROR;
}

// A text that names its bundle and more, though no other language or region: a variant without
// data or its language's own script written out ("fa-fonipa", "ps-Arab"). ICU's pattern generator
// reads a name that is not a bundle's otherwise (it takes the Gregorian calendar's patterns where
// the bundle names another), ours the bundle's: a departure the README lists.
bool names_its_bundle_and_more(const icu::Locale& written, const icu::Locale& read) {
  return std::strcmp(written.getBaseName(), read.getBaseName()) != 0 && is_bundle(read.getBaseName()) &&
         std::strcmp(written.getLanguage(), read.getLanguage()) == 0 &&
         std::strcmp(written.getCountry(), read.getCountry()) == 0;
}

TEST(LocaleAsWritten, DatesTimesZoneNamesAndListsEqualIcusForTheWholeLocale) {
  const std::string_view items[] = {"a", "b", "c"};
  const IsoDateTime day{2023, 7, 4};
  const IsoDateTime clock{1970, 1, 1, 13, 47, 0, 0};
  const IsoDateTime new_york{2023, 7, 4, 9, 47, 0, 0};  // kWrittenMoment there
  const value_format::ZoneAt zone_at{"America/New_York", -14400, static_cast<std::int64_t>(kWrittenMoment / 1000)};
  std::vector<std::string> differences;
  std::size_t compared = 0;
  std::size_t departures = 0;
  for (const std::string& tag : written_tags()) {
    const auto written = icu_locale::parse_locale(tag);
    const auto read = icu_locale::parse_format_locale(tag);
    ASSERT_TRUE(written && read) << tag;
    const auto compare = [&](std::string_view what, const std::string& ours, const std::string& icu) {
      ++compared;
      if (ours != icu) differences.push_back(fmt::format("{} {}: ours \"{}\", ICU \"{}\"", tag, what, ours, icu));
    };
    const icu::Locale data = value_format_test::whole_locale_for_icu(*written);
    compare("date", shown(value_format::format_date(registry(), {tag, "medium"}, day)), icu_date_as_written(data));
    // Times come from the pattern generator.
    const bool generator_reads_otherwise = names_its_bundle_and_more(*written, *read);
    const auto compare_time = [&](std::string_view what, const std::string& ours, const std::string& icu) {
      if (ours != icu && generator_reads_otherwise) {
        ++departures;
        return;
      }
      compare(what, ours, icu);
    };
    const icu::Locale time_data = value_format_test::whole_time_locale_for_icu(*written);
    compare_time("time", shown(value_format::format_time(registry(), {tag, "short"}, clock)), time_as_written(time_data));
    compare("list", shown(value_format::format_list(registry(), {tag, "and-wide"}, items)), icu_list_as_written(data));
    compare_time("zoned", shown(value_format::format_datetime(registry(), {tag, "zone"}, new_york, zone_at)),
            zoned_as_written(time_data));
    // Zone names as ours writes them, from the locale as written and as read.
    for (const auto style : {format_registry::TimeZoneNameStyle::short_, format_registry::TimeZoneNameStyle::long_}) {
      for (const char16_t* zone : {u"America/New_York", u"Asia/Kolkata"}) {
        compare("zone", zone_name_of(*read, zone, style), zone_name_of(data, zone, style));
      }
    }
  }
  EXPECT_GT(compared, 700u);
  EXPECT_LT(departures, 10u);
  EXPECT_TRUE(differences.empty()) << differences.size() << " differ:\n"
                                   << fmt::format("{}", fmt::join(differences, "\n"));
}

}  // namespace
