/*
 * Checks percent support from its small parts upwards: removing direction marks, choosing the
 * percent sign for a numbering system, cutting a sample text into prefix and suffix, then the
 * patterns for reading and the finished text for writing. Patterns for reading carry no direction
 * marks, while written text keeps those of the locale. A number given to the writer already counts
 * percents, so "12.50" becomes "12.50%". The last test compares the writer with ICU over ICU's
 * list of locales.
 */
#include "locale_numbers/percent_format.h"

#include <gtest/gtest.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <string>

#include "i18n_common/direction_marks.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/icu_setup.h"
#include "locale_numbers/number_format.h"

namespace {

using locale_numbers::PercentPattern;

// Falls back to the root locale after recording the failure, so callers can use the result without
// checking it again.
icu::Locale locale_of(const char* tag) {
  auto locale = icu_locale::parse_format_locale(tag);
  EXPECT_TRUE(locale) << tag;
  return locale.value_or(icu::Locale::getRoot());
}

TEST(DirectionMarks, RemovesTheThreeMarksOnly) {
  // U+202B and U+200D are invisible too but must survive; just U+200E, U+200F and U+061C are taken
  // out, wherever they stand.
  EXPECT_EQ(i18n_common::strip_direction_marks("\u200E-\u200F5\u061C%\u202B\u200D"), "-5%\u202B\u200D");
  EXPECT_EQ(i18n_common::strip_direction_marks(""), "");
  EXPECT_EQ(i18n_common::strip_direction_marks("\u200E\u200E"), "");
}

// Each percent sign in the text is replaced, not just the first, and the numbering system's name
// is matched with its case: "Arab" leaves the text alone.
TEST(PercentSign, ArabicSignForArabAndArabextOnly) {
  EXPECT_EQ(locale_numbers::localize_percent_sign("5%%", "arab"), "5\u066A\u066A");
  EXPECT_EQ(locale_numbers::localize_percent_sign("5%", "arabext"), "5\u066A");
  EXPECT_EQ(locale_numbers::localize_percent_sign("5%", "latn"), "5%");
  EXPECT_EQ(locale_numbers::localize_percent_sign("5%", "Arab"), "5%");
}

TEST(PercentPattern, CutsAroundTheFirstOccurrence) {
  // Without its marks the sample is "-12%12". The first "12" starts after the minus, so the prefix
  // is "-" and the suffix "%12", with the second "12" left in it.
  auto pattern = locale_numbers::extract_percent_pattern("\u200E-12\u200F%12", "12", true, "p");
  ASSERT_TRUE(pattern);
  EXPECT_EQ(*pattern, (PercentPattern{true, "-", "%12"}));
  // "12" does not occur in "-1%", so there is nothing to cut around and the call fails. The quote
  // in the profile name must be escaped in the message.
  auto missing = locale_numbers::extract_percent_pattern("-1%", "12", false, "a\"b");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "I18N_PERCENT_PARSE_DATA");
  EXPECT_EQ(missing.error().message, "percent profile \"a\\\"b\" did not preserve its localized number");
}

TEST(PercentParser, PatternsInTryOrder) {
  // The signed patterns come before the plain one because its prefix is empty in these locales:
  // tried first, it would also fit "-5%" and leave the minus in the number.
  const std::tuple<const char*, PercentPattern, PercentPattern, PercentPattern> cases[] = {
      {"en", {true, "-", "%"}, {false, "+", "%"}, {false, "", "%"}},
      {"de", {true, "-", "\u00A0%"}, {false, "+", "\u00A0%"}, {false, "", "\u00A0%"}},
      {"ar", {true, "-", "\u066A"}, {false, "+", "\u066A"}, {false, "", "\u066A"}},
      {"fa", {true, "\u2212", "\u066A"}, {false, "+", "\u066A"}, {false, "", "\u066A"}},
      {"ar-u-nu-latn", {true, "-", "%"}, {false, "+", "%"}, {false, "", "%"}},
  };
  for (const auto& [tag, negative, plus, plain] : cases) {
    auto parser = locale_numbers::build_percent_parser(locale_of(tag), "share");
    ASSERT_TRUE(parser) << tag;
    EXPECT_EQ(parser->patterns[0], negative) << tag;
    EXPECT_EQ(parser->patterns[1], plus) << tag;
    EXPECT_EQ(parser->patterns[2], plain) << tag;
    // The parser must carry the same record that plain number input loads, so both agree on digits
    // and separators.
    EXPECT_EQ(parser->numbers, *locale_numbers::load_number_parser_data(locale_of(tag), "share")) << tag;
  }
}

// The percent format is built from the locale's number data, so that data has to be loaded first.
std::string percent_text(const char* tag, const char* value) {
  const icu::Locale locale = locale_of(tag);
  const auto data = locale_numbers::locale_number_data(locale);
  EXPECT_TRUE(data) << tag;
  const auto format = locale_numbers::locale_percent_format(locale, **data);
  EXPECT_TRUE(format) << tag;
  return locale_numbers::write_localized_percent(**format, *locale_numbers::read_exact_decimal(value));
}

// The sign written in the decimal picks the affixes, so "-0" keeps its minus and "+5" its plus.
// Arabic ends with the mark U+061C after the percent sign, and Turkish puts the sign in front.
TEST(PercentText, AffixesOfTheSignAroundTheWritersNumber) {
  EXPECT_EQ(percent_text("en", "12.50"), "12.50%");
  EXPECT_EQ(percent_text("en", "-0"), "-0%");
  EXPECT_EQ(percent_text("en", "+5"), "+5%");
  EXPECT_EQ(percent_text("en", "1234567"), "1,234,567%");
  EXPECT_EQ(percent_text("de", "-12.5"), "-12,5\u00A0%");
  EXPECT_EQ(percent_text("ar", "5"), "\u0665\u066A\u061C");
  EXPECT_EQ(percent_text("tr", "5"), "%5");
}

// Below a thousand no grouping applies, so ICU's percent formatter and ours must agree
// everywhere once the Arabic percent sign is put in.
TEST(PercentText, EqualsIcusPercentFormatterBelowAThousand) {
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t index = 0; index < count; ++index) {
    const icu::Locale& locale = available[index];
    const auto data = locale_numbers::locale_number_data(locale);
    ASSERT_TRUE(data) << locale.getName();
    const auto format = locale_numbers::locale_percent_format(locale, **data);
    ASSERT_TRUE(format) << locale.getName();
    for (const char* value : {"5", "-12.5", "+0.25", "999"}) {
      const auto decimal = *locale_numbers::read_exact_decimal(value);
      // ICU's percent unit adds the sign without multiplying by 100, so both sides take the value
      // as a count of percents.
      auto formatter = icu::number::NumberFormatter::withLocale(locale)
                           .unit(icu::MeasureUnit::getPercent())
                           .precision(icu::number::Precision::unlimited());
      // ICU shows no plus by default. A written "+" is therefore asked for through the sign
      // setting, and the digits are handed over without it below.
      if (decimal.sign() == locale_numbers::DecimalSign::positive) formatter = formatter.sign(UNUM_SIGN_ALWAYS);
      UErrorCode status = U_ZERO_ERROR;
      const std::string plain = value[0] == '+' ? value + 1 : value;
      const std::string icu = icu_locale::to_utf8(formatter.formatDecimal(icu::StringPiece(plain), status).toString(status));
      // ICU's text gets the same change of percent sign that the writer makes for arab and
      // arabext; without it those locales would differ.
      EXPECT_EQ(locale_numbers::write_localized_percent(**format, decimal),
                locale_numbers::localize_percent_sign(icu, (*data)->numbers.numbering_system))
          << locale.getName() << " " << value;
    }
  }
}

}  // namespace
