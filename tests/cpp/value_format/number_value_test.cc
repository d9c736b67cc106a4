/*
 * Checks the text that percent, currency, list, unit and relative-time formatting give for values
 * passed as text, and which error is reported when more than one argument is bad. Small helpers
 * bind the shared registry, call one value_format function and pass its result through shown, so
 * formatted text and I18N_ errors are compared alike as strings. The tests hold literal expected
 * texts, save one that walks a sample of ICU's locales and compares with ICU's own unit formatter.
 */
#include <gtest/gtest.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <string>
#include <tuple>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "value_format_test_support.h"

namespace {

using value_format_test::registry;
using value_format_test::shown;

// The value stays text all the way, so written zeros and signs reach the formatter. The default
// profile is a known one; a test passes another only to provoke the profile error.
std::string percent(const char* locale, std::string_view value, const char* profile = "share") {
  return shown(value_format::format_percent(registry(), {locale, profile}, value));
}
std::string currency(const char* locale, std::string_view value, std::string_view code) {
  return shown(value_format::format_currency(registry(), {locale, "money"}, value, code));
}
std::string unit(const char* locale, const char* width, std::string_view value, std::string_view id) {
  return shown(value_format::format_unit(registry(), {locale, width}, value, id));
}
std::string relative(const char* locale, std::string_view value, std::string_view id = "day") {
  return shown(value_format::format_relative_time(registry(), {locale, "days"}, value, id));
}
// Takes the items by value so that a test can pass a braced list. The views point at string
// literals, which outlive the call.
std::string list(const char* locale, const char* profile, std::vector<std::string_view> items) {
  return shown(value_format::format_list(registry(), {locale, profile}, items));
}

// Multiplying by 100 moves the decimal point two places and keeps the fraction digits left over:
// "0.250" gives 25.0 and "0.000" gives 0.0, while "0.00" has none left and gives 0. Leading zeros
// go ("007" is 700%), but a written sign stays, even on zero.
TEST(FormatPercent, ScalesTheRatioKeepingWrittenDigits) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0.25", "25%"},    {"0.250", "25.0%"},  {"0.001", "0.1%"}, {"1", "100%"},   {"0", "0%"},
      {"0.5", "50%"},     {"-0.5", "-50%"},    {"+0.5", "+50%"},  {"-0", "-0%"},   {"007", "700%"},
      {"12345.6", "1,234,560%"}, {"1e-3", "0.1%"}, {".5", "50%"}, {"0.00", "0%"}, {"0.000", "0.0%"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(percent("en", value), expected) << value;
  EXPECT_EQ(percent("de", "0.25"), "25\u00A0%");
  // Escapes are used because the text ends in U+061C, an invisible direction mark after the Arabic
  // percent sign.
  EXPECT_EQ(percent("ar", "0.25"), "\u0662\u0665\u066A\u061C");
  EXPECT_EQ(percent("ar-u-nu-arab", "-0.25").find('%'), std::string::npos);
  EXPECT_NE(percent("ar-u-nu-arab", "-0.25").find("\u066A"), std::string::npos);
}

TEST(FormatPercent, LimitsAndErrors) {
  // A one and 32767 zeros make 32768 integer digits, which two more from the scaling push past the
  // limit. The zero of 32767 digits below has no such trouble, since it collapses to a single 0.
  const std::string huge_one = "1" + std::string(32767, '0');
  const std::string huge_zero(32767, '0');
  EXPECT_EQ(percent("en", huge_one), "I18N_PERCENT_VALUE: percent ratio is too large to multiply by 100");
  EXPECT_EQ(percent("en", huge_zero), "0%");
  EXPECT_EQ(percent("en", huge_zero + ".000"), "0.0%");
  EXPECT_EQ(percent("en", "1."), "I18N_FORMAT_NUMBER_VALUE: invalid exact decimal \"1.\": Failed to parse the input string");
  // Locale, value and profile are all bad here, and the profile error is the one reported. The
  // next check mends the profile, and the locale error then comes before the value's.
  EXPECT_EQ(percent("bad locale", "x", "Share"), "I18N_FORMAT_PROFILE_UNKNOWN: unknown percent format profile \"Share\"");
  EXPECT_TRUE(percent("bad locale", "x").starts_with("I18N_FORMAT_LOCALE: "));
}

// Ties round away from zero: 0.5 yen gives 1 and -0.005 dollars gives -0.01, where rounding half
// to even would give 0 for both. 1.005 gives 1.01 because the decimal is exact; the nearest double
// lies just below the tie. The digit count follows the currency: none for JPY, three for BHD, four
// for CLF, and two for the unassigned XYZ. Leading zeros are kept here, unlike in percents.
TEST(FormatCurrency, RoundsToTheCurrencyDigits) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"1234.5", "USD", "$1,234.50"},  {"1234.5", "JPY", "¥1,235"},    {"1.005", "USD", "$1.01"},
      {"-1.005", "USD", "-$1.01"},     {"9.999", "USD", "$10.00"},     {"0.5", "JPY", "¥1"},
      {"2.344", "USD", "$2.34"},       {"2", "EUR", "€2.00"},          {"-0.005", "USD", "-$0.01"},
      {"1.2345", "BHD", "BHD\u00A01.235"}, {"1", "CLF", "CLF\u00A01.0000"}, {"5", "XYZ", "XYZ\u00A05.00"},
      {"+5", "USD", "+$5.00"},         {"1e3", "USD", "$1,000.00"},    {"007", "USD", "$007.00"},
  };
  for (const auto& [value, code, expected] : cases) EXPECT_EQ(currency("en", value, code), expected) << value << code;
  EXPECT_EQ(currency("de", "1234.5", "EUR"), "1.234,50\u00A0€");
  // Japanese writes the full-width yen sign, a different character from the one expected for
  // English above.
  EXPECT_EQ(currency("ja", "1234.5", "JPY"), "￥1,235");
}

TEST(FormatCurrency, CodeIsCheckedBeforeTheLocale) {
  EXPECT_EQ(currency("bad locale!", "1", "usd"),
            "I18N_CURRENCY_CODE: currency code must be exactly three uppercase ASCII letters; got \"usd\"");
  // "ÜSD" looks three letters long, but its first letter is not ASCII and takes two bytes in
  // UTF-8.
  for (const std::string_view code : {"", "US", "USDX", "US$", "ÜSD"}) {
    EXPECT_TRUE(currency("en", "1", code).starts_with("I18N_CURRENCY_CODE: ")) << code;
  }
  EXPECT_TRUE(currency("bad locale!", "1", "USD").starts_with("I18N_FORMAT_LOCALE: "));
  EXPECT_EQ(currency("en", "abc", "USD"), "I18N_FORMAT_NUMBER_VALUE: invalid exact decimal \"abc\": Failed to parse the input string");
}

TEST(FormatList, KindsAndWidths) {
  const std::vector<std::string_view> three = {"a", "b", "c"};
  // No items give empty text, and a single item comes back untouched, spaces included.
  EXPECT_EQ(list("en", "and-wide", {}), "");
  EXPECT_EQ(list("en", "and-wide", {" x "}), " x ");
  EXPECT_EQ(list("en", "and-wide", {"a", "b"}), "a and b");
  EXPECT_EQ(list("en", "and-wide", three), "a, b, and c");
  EXPECT_EQ(list("en", "and-wide", {"a", "b", "c", "d"}), "a, b, c, and d");
  EXPECT_EQ(list("en", "and-short", three), "a, b, & c");
  EXPECT_EQ(list("en", "and-narrow", three), "a, b, c");
  EXPECT_EQ(list("en", "or-wide", three), "a, b, or c");
  EXPECT_EQ(list("en", "or-short", {"a", "b"}), "a or b");
  EXPECT_EQ(list("en", "or-narrow", three), "a, b, or c");
  // Spanish writes "e" before a word starting with the sound /i/ ("hielo" does not).
  EXPECT_EQ(list("es", "and-wide", {"España", "Italia"}), "España e Italia");
  EXPECT_EQ(list("es", "and-wide", {"agua", "hielo"}), "agua y hielo");
  // The profile is checked even when there is nothing to join, and its case matters.
  EXPECT_EQ(list("en", "AND-wide", {}), "I18N_FORMAT_PROFILE_UNKNOWN: unknown list format profile \"AND-wide\"");
}

TEST(FormatUnit, PluralPatternOfTheValueAsWritten) {
  EXPECT_EQ(unit("en", "long", "1", "meter"), "1 meter");
  // Written fraction digits count for the English plural, so "1.0" takes the plural where "1" does
  // not. French below takes the singular for 1.5.
  EXPECT_EQ(unit("en", "long", "1.0", "meter"), "1.0 meters");
  EXPECT_EQ(unit("en", "long", "-1234.5", "kilometer-per-hour"), "-1,234.5 kilometers per hour");
  EXPECT_EQ(unit("en", "short", "1", "meter"), "1 m");
  EXPECT_EQ(unit("en", "narrow", "5", "kilogram"), "5kg");
  EXPECT_EQ(unit("fr", "long", "1.5", "meter"), "1,5\u00A0mètre");
  // Far more digits than a double holds, so any detour through one would lose them. 41 integer
  // digits leave a first group of two, hence the start "10,".
  const std::string long_value = unit("en", "long", "1" + std::string(40, '0') + "." + std::string(2000, '0'), "second");
  EXPECT_TRUE(long_value.starts_with("10,000,000,")) << long_value.substr(0, 40);
  EXPECT_TRUE(long_value.ends_with("000 seconds"));
  // 41 integer digits, 13 group separators, the decimal point, 2000 fraction digits and the 8
  // characters of " seconds". All are ASCII, so the byte count equals the character count.
  EXPECT_EQ(long_value.size(), 41 + 13 + 1 + 2000 + 8);
}

// Short and narrow percent and permille take the locale's percent pattern, as ICU and a browser's
// Intl.NumberFormat write them: where the sign goes, and the percent pattern's grouping. The long
// width takes the unit's own pattern.
TEST(FormatUnit, PercentAndPermilleShortAndNarrowInThePercentPattern) {
  // Each row is locale, width, value, unit and expected text. Turkish shows the difference between
  // widths: short puts the minus before the percent sign, "-%1", while long keeps it at the
  // number, "yüzde -1".
  const std::tuple<const char*, const char*, const char*, const char*, const char*> cases[] = {
      {"tr", "short", "-1", "percent", "-%1"},
      {"tr", "narrow", "+1", "permille", "+‰1"},
      {"eu", "short", "-1", "percent", "\u2212%\u00A01"},
      {"ku", "short", "-1", "permille", "-‰1"},
      {"bn", "narrow", "1234567", "percent", "১,২৩৪,৫৬৭%"},
      {"en", "short", "-0", "percent", "-0%"},
      {"tr", "long", "-1", "percent", "yüzde -1"},
      {"en", "long", "1234567", "permille", "1,234,567 permille"},
  };
  for (const auto& [locale, width, value, id, expected] : cases) {
    EXPECT_EQ(unit(locale, width, value, id), expected) << locale << " " << width << " " << value << " " << id;
  }
}

TEST(FormatUnit, IdentifierBeforeLocaleAndDataAfterValue) {
  for (const std::string_view id : {"", "Meter", "meter_x", "mètre"}) {
    EXPECT_EQ(unit("bad locale!", "long", "1", id),
              "I18N_UNIT_ID: unit ID \"" + std::string(id) + "\" must use lowercase ASCII letters, digits, and '-'");
  }
  // Both of these identifiers pass the spelling check and fail only when the unit's formatter is
  // built. The last check pairs a bad number with an unknown unit to show that the number is read
  // first.
  EXPECT_TRUE(unit("en", "long", "1", "no-such-unit").starts_with("I18N_FORMAT_DATA: could not construct unit profile \"long\": "));
  EXPECT_TRUE(unit("en", "long", "1", "foot-and-inch").starts_with("I18N_FORMAT_DATA: "));
  EXPECT_TRUE(unit("en", "long", "x", "no-such-unit").starts_with("I18N_FORMAT_NUMBER_VALUE: "));
}

// Our output equals ICU's own unit formatter wherever ICU's double formatting writes the same
// digits (short values).
TEST(FormatUnit, EqualsIcusUnitFormatterOnShortValues) {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  const std::pair<const char*, UNumberUnitWidth> widths[] = {
      {"long", UNUM_UNIT_WIDTH_FULL_NAME}, {"short", UNUM_UNIT_WIDTH_SHORT}, {"narrow", UNUM_UNIT_WIDTH_NARROW}};
  int compared = 0;
  // Every seventh locale is a sample that keeps the run short.
  for (int32_t index = 0; index < count; index += 7) {
    const icu::Locale& locale = locales[index];
    // One status serves all ICU calls for a locale. ICU functions do nothing once it holds a
    // failure, so the assertion in the innermost loop also catches an error from the tag or the
    // unit.
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locale.toLanguageTag<std::string>(status);
    for (const char* id : {"meter", "hour", "kilometer-per-hour"}) {
      for (const auto& [profile, width] : widths) {
        const auto measure = icu::MeasureUnit::forIdentifier(id, status);
        const auto formatter = icu::number::NumberFormatter::withLocale(locale).unit(measure).unitWidth(width);
        // The values reach different plural forms across languages: 21 takes the singular form in
        // Russian, for example, while 11 does not, and Arabic has forms of its own for 0 and 2.
        for (const char* value : {"0", "1", "2", "3", "5", "11", "21", "1.5"}) {
          const std::string expected = icu_locale::to_utf8(formatter.formatDecimal(value, status).toString(status));
          ASSERT_FALSE(icu_locale::failed(status)) << tag << " " << id;
          EXPECT_EQ(unit(tag.c_str(), profile, value, id), expected) << tag << " " << id << " " << profile << " " << value;
          ++compared;
        }
      }
    }
  }
  // Guards against passing on an empty or tiny locale list. A locale adds 3 units × 3 widths × 8
  // values = 72 comparisons, so at least 14 sampled locales are needed.
  EXPECT_GT(compared, 1000);
}

// The sign picks the direction and is not printed: a minus gives "ago", even for "-0", and
// anything else gives "in". Wording stays numeric, so -1 is "1 day ago" and not "yesterday".
// Written digits are kept, as in "1,234.50".
TEST(FormatRelativeTime, NumericDayPatterns) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-2", "2 days ago"}, {"1", "in 1 day"}, {"0", "in 0 days"}, {"-0", "0 days ago"},
      {"1.5", "in 1.5 days"}, {"+3", "in 3 days"}, {"-1", "1 day ago"}, {"1234.50", "in 1,234.50 days"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(relative("en", value), expected) << value;
  EXPECT_EQ(relative("de", "-1"), "vor 1 Tag");
  EXPECT_EQ(relative("ar", "3"), "خلال ٣ أيام");
}

// The profile is named "days" but the unit must be exactly "day", so the plural and the
// capitalised form are both refused, before the bad locale is looked at. With the default unit the
// locale error appears.
TEST(FormatRelativeTime, UnitIsCheckedBeforeTheLocale) {
  EXPECT_EQ(relative("bad locale!", "1", "days"),
            "I18N_RELATIVE_TIME_UNIT: relative-time profile \"days\" requires unit 'day'; got \"days\"");
  EXPECT_TRUE(relative("bad locale!", "1", "Day").starts_with("I18N_RELATIVE_TIME_UNIT: "));
  EXPECT_TRUE(relative("bad locale!", "1").starts_with("I18N_FORMAT_LOCALE: "));
}

}  // namespace
