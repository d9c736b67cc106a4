// ICU's default locale is the host's: other code of the process shares the library (PyICU links
// the same one). Our calls leave it as the host set it, and a locale without data of its own is
// written from root's data whatever the default is, before and after the host changes it, as ICU
// itself writes it under a root default. The case runs in a fresh child process, where setting
// the default reaches nothing else and none of our calls ran before the host's choice.
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fluent/bundle.h"
#include "fluent/parser.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_direction.h"
#include "locale_numbers/message_functions.h"
#include "locale_numbers/number_format.h"
#include "locale_numbers/percent_format.h"
#include "value_format_test_support.h"

namespace {

using value_format::IsoDateTime;
using value_format::ZoneAt;
using value_format_test::registry;
using value_format_test::shown;

// No data below root: an unknown language, alone or with a region whose calendar (Buddhist,
// Islamic) or hour cycle differs from the world's, a language whose data has no such script, and
// keywords that stay the locale's.
constexpr std::string_view kWithoutData[] = {"xx", "zz-ZZ", "tlh", "qq", "xx-TH", "und-SA", "en-Cyrl", "qq-TW",
                                             "xx-u-nu-arab"};

constexpr IsoDateTime kMoment{2023, 7, 4, 17, 5, 9};
constexpr std::int64_t kEpochSeconds = 1688490309;

std::string percent_parser_text(std::string_view tag) {
  const auto locale = icu_locale::parse_format_locale(tag);
  if (!locale) return locale.error();
  const auto parser = locale_numbers::build_percent_parser(*locale, "share");
  if (!parser) return parser.error().message;
  std::string text = fmt::format("{} {} {}", parser->numbers.decimal, parser->numbers.grouping, parser->numbers.digits[7]);
  for (const auto& pattern : parser->patterns) text += fmt::format(" [{}|{}]", pattern.prefix, pattern.suffix);
  return text;
}

std::string number_literal_text(std::string_view tag) {
  auto bundle = fluent::Bundle::create(tag);
  if (!bundle) return bundle.error();
  bundle->set_isolation(false);
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(std::string("m = { -1234.50 }")));
  if (!resource || !bundle->add_resource(std::move(*resource)).empty()) return "no resource";
  std::vector<fluent::ResolveError> errors;
  return bundle->format_pattern(*bundle->message("m")->value, {}, errors);
}

std::string canonical_text(std::string_view tag) {
  const auto canonical = icu_locale::parse_canonical_locale(tag);
  if (!canonical) return canonical.error();
  const auto direction = icu_locale::locale_direction(canonical->locale);
  // The pass's private-use subtag is cut off.
  const std::string_view written = std::string_view(canonical->tag).substr(0, canonical->tag.rfind("-x-"));
  return fmt::format("{} {}", written, direction ? icu_locale::direction_name(*direction) : "none");
}

// What every place of ours that has ICU read locale data writes for `tag`: the formatters of each
// kind (time-zone names included), the number data and percent patterns that number and percent
// input and the browser parser artifact carry, NUMBER, a message's number literal, and the
// canonical form and direction.
std::vector<std::string> written_for(std::string_view tag) {
  const auto& formats = registry();
  std::vector<std::string> out = {
      canonical_text(tag),
      shown(locale_numbers::format_number_value(formats.number, tag, "plain", "-1234567.891")),
      shown(value_format::format_percent(formats, {tag, "share"}, "-0.125")),
      shown(value_format::format_currency(formats, {tag, "money"}, "1234.5", "EUR")),
      shown(value_format::format_relative_time(formats, {tag, "days"}, "-2", "day")),
      shown(value_format::format_time(formats, {tag, "short"}, kMoment)),
      shown(value_format::format_datetime(formats, {tag, "zone-long"}, kMoment,
                                          ZoneAt{"America/Los_Angeles", -25200, kEpochSeconds})),
      shown(value_format::format_datetime(formats, {tag, "zone"}, kMoment, ZoneAt{"Asia/Bangkok", 25200, kEpochSeconds})),
      percent_parser_text(tag),
      number_literal_text(tag),
  };
  for (const char* width : {"long", "short", "narrow"}) {
    out.push_back(shown(value_format::format_unit(formats, {tag, width}, "-1234.5", "hour")));
  }
  const std::string_view items[] = {"a", "b", "c"};
  out.push_back(shown(value_format::format_list(formats, {tag, "or-short"}, items)));
  for (const char* length : {"short", "medium", "long"}) {
    out.push_back(shown(value_format::format_date(formats, {tag, length}, kMoment)));
  }
  const locale_numbers::NumberFunctionState number{formats, std::string(tag)};
  const fluent::Value shown_number =
      locale_numbers::number_function(number, {{std::string("-1234.5")}, {{"profile", std::string("plain")}}});
  const auto* text = std::get_if<std::string>(&shown_number);
  out.push_back(text != nullptr ? *text : "the error value");
  return out;
}

// ICU's own formatters for `tag` under the default in force: under root's, what a locale
// without data falls back to.
std::vector<std::string> icus_own(std::string_view tag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), int32_t(tag.size())), status);
  const auto number = icu::number::NumberFormatter::withLocale(locale);
  const icu::CurrencyUnit euro(u"EUR", status);
  const auto money = number.unit(euro).unitWidth(UNUM_UNIT_WIDTH_SHORT);
  std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
  date->setTimeZone(*icu::TimeZone::getGMT());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  icu::SimpleDateFormat time(generator->getBestPattern(u"jmm", status), locale, status);
  time.setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString date_text;
  icu::UnicodeString time_text;
  date->format(temporal_format::iso_moment(kMoment), date_text);
  time.format(temporal_format::iso_moment(kMoment), time_text);
  return {icu_locale::to_utf8(number.formatDecimal("-1234567.891", status).toString(status)),
          icu_locale::to_utf8(money.formatDouble(1234.5, status).toString(status)), icu_locale::to_utf8(date_text),
          icu_locale::to_utf8(time_text), icu_locale::failed(status) ? icu_locale::error_text(status) : "ok"};
}

std::vector<std::string> ours_as_icus(std::string_view tag) {
  const auto& formats = registry();
  return {shown(locale_numbers::format_number_value(formats.number, tag, "plain", "-1234567.891")),
          shown(value_format::format_currency(formats, {tag, "money"}, "1234.5", "EUR")),
          shown(value_format::format_date(formats, {tag, "medium"}, kMoment)),
          shown(value_format::format_time(formats, {tag, "short"}, kMoment)), "ok"};
}

void set_default(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(locale, status);
}

// The differences between two passes over the locales, the first few written out.
class Findings {
 public:
  void expect_default(std::string_view name, std::string_view when) {
    const std::string actual = icu::Locale::getDefault().getName();
    if (actual != name) add(fmt::format("{}: ICU's default is \"{}\", the host set \"{}\"", when, actual, name));
  }

  void expect_same(std::string_view tag, const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                   std::string_view what) {
    for (std::size_t index = 0; index < expected.size(); ++index) {
      const std::string& found = index < actual.size() ? actual[index] : std::string("nothing");
      if (found != expected[index]) add(fmt::format("{} {} #{}: \"{}\", expected \"{}\"", what, tag, index, found, expected[index]));
    }
  }

  // Ends the child: status 0 when nothing was found, else the findings on stderr and status 1.
  [[noreturn]] void exit() const {
    std::fprintf(stderr, "%zu findings:\n%s", count_, text_.c_str());
    std::fflush(stderr);
    std::_Exit(count_ == 0 ? 0 : 1);
  }

 private:
  void add(std::string line) {
    if (++count_ <= 30) text_ += line + "\n";
  }

  std::size_t count_ = 0;
  std::string text_;
};

// Each pass names the locales anew (a private-use subtag ICU ignores), so that its calls build
// what they use under the default of the moment instead of finding it made.
std::string named(std::string_view tag, std::string_view pass) { return fmt::format("{}-x-{}", tag, pass); }

void run_under_changing_defaults() {
  Findings findings;
  const icu::Locale german("de_DE");
  set_default(german);  // the host's choice, before any call of ours
  std::vector<std::vector<std::string>> first;
  for (const std::string_view tag : kWithoutData) first.push_back(written_for(named(tag, "first")));
  findings.expect_default("de_DE", "after the calls");

  set_default(icu::Locale("ar_EG"));  // changed by the host later
  std::vector<std::vector<std::string>> later;
  std::vector<std::vector<std::string>> again;
  for (const std::string_view tag : kWithoutData) {
    later.push_back(written_for(named(tag, "later")));
    again.push_back(written_for(named(tag, "first")));
  }
  findings.expect_default("ar_EG", "after the calls under a changed default");

  set_default(icu::Locale::getRoot());
  for (std::size_t index = 0; index < std::size(kWithoutData); ++index) {
    const std::string tag = named(kWithoutData[index], "root");
    const auto root = written_for(tag);
    findings.expect_same(tag, icus_own(tag), ours_as_icus(tag), "ICU's own formatters under a root default, ours");
    findings.expect_same(kWithoutData[index], root, first[index], "under the host's de_DE");
    findings.expect_same(kWithoutData[index], root, later[index], "under the host's later ar_EG");
    findings.expect_same(kWithoutData[index], root, again[index], "made under de_DE, used under ar_EG");
  }
  findings.exit();
}

TEST(HostDefaultLocale, IsLeftToTheHostAndLocalesWithoutDataTakeRootsData) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_under_changing_defaults(), ::testing::ExitedWithCode(0), "^0 findings");
}

// The same root text, spelled out, where the host's default would show.
TEST(HostDefaultLocale, LocalesWithoutDataWriteRootsNotation) {
  const auto& formats = registry();
  EXPECT_EQ(shown(locale_numbers::format_number_value(formats.number, "xx", "plain", "-1234.5")), "-1,234.5");
  EXPECT_EQ(shown(value_format::format_currency(formats, {"zz-ZZ", "money"}, "1234.5", "EUR")), "€\u00a01,234.50");
  EXPECT_EQ(shown(value_format::format_date(formats, {"xx-TH", "medium"}, kMoment)), "BE 2566 M07 4");
  EXPECT_EQ(shown(value_format::format_time(formats, {"tlh", "short"}, kMoment)), "17:05");
  EXPECT_EQ(shown(value_format::format_unit(formats, {"qq", "long"}, "2", "hour")), "2 h");
}

}  // namespace
