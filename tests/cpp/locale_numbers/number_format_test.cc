/*
 * Pins the exact texts, error codes and messages for writing a decimal in a locale, and the parser
 * data (separators, signs, digits, group sizes) loaded for a locale. The formatting tests pass a
 * registry with the single profile "plain" to the formatter, mostly through one helper that
 * reports the diagnostic's message when a value is refused. The parser data tests go straight to
 * the loader with a parsed locale, so a wrong symbol there can be told apart from a fault in the
 * writer. The expected symbols come from ICU's locale data, so a different ICU data set may change
 * them.
 */
#include "locale_numbers/number_format.h"

#include <gtest/gtest.h>

#include <string>

#include "icu_locale/format_locale.h"
#include "locale_numbers/number_parser_data.h"

namespace {

using locale_numbers::format_number_value;

// "plain" is the one key, and lookup is by exact name: the tests count on both "nope" and "Plain"
// being unknown.
format_registry::ProfileMap<format_registry::NumberProfile> profiles() {
  format_registry::ProfileMap<format_registry::NumberProfile> map;
  map.emplace("plain", format_registry::NumberProfile{});
  return map;
}

// A refused value fails here with its diagnostic and then comes back as an empty string, so the
// caller's comparison fails as well instead of the test stopping.
std::string formatted(const char* locale, const std::string& value) {
  auto text = format_number_value(profiles(), locale, "plain", value);
  EXPECT_TRUE(text) << locale << " " << value << ": " << (text ? "" : text.error().message);
  return text.value_or("");
}

TEST(FormatNumberValue, ChecksProfileThenLocaleThenValue) {
  // Several rows are wrong in more than one argument, and that is what shows the order. "nope"
  // with "en-" and "1." reports the profile; "plain" with the same two reports the locale; only a
  // good profile and locale let "1." be reported.
  const std::tuple<const char*, const char*, const char*, const char*, const char*> cases[] = {
      {"nope", "en-", "1.", "I18N_FORMAT_PROFILE_UNKNOWN", "unknown number format profile \"nope\""},
      {"Plain", "en", "1", "I18N_FORMAT_PROFILE_UNKNOWN", "unknown number format profile \"Plain\""},
      {"plain", "en-", "1.", "I18N_FORMAT_LOCALE", "invalid format locale \"en-\": "},
      {"plain", "", "1", "I18N_FORMAT_LOCALE", "invalid format locale \"\": "},
      {"plain", "en", "1.", "I18N_FORMAT_NUMBER_VALUE",
       "invalid exact decimal \"1.\": Failed to parse the input string"},
      {"plain", "en", "abc", "I18N_FORMAT_NUMBER_VALUE",
       "invalid exact decimal \"abc\": Failed to parse the input string"},
      {"plain", "en", "7e40000", "I18N_FORMAT_NUMBER_VALUE",
       "invalid exact decimal \"7e40000\": Magnitude or number of digits exceeded"},
  };
  for (const auto& [profile, locale, value, code, message] : cases) {
    auto text = format_number_value(profiles(), locale, profile, value);
    ASSERT_FALSE(text) << profile << " " << locale << " " << value;
    EXPECT_EQ(text.error().code, code);
    // Compared as a prefix because the locale rows stop at the colon: the reason that follows is
    // left open.
    EXPECT_TRUE(text.error().message.starts_with(message)) << text.error().message;
  }
  // Digits alone can exceed the limit, without an exponent. 40000 of them are refused here, while
  // PrintsAVeryLongValueWhole needs 30000 to pass.
  auto long_value = format_number_value(profiles(), "en", "plain", std::string(40000, '1'));
  ASSERT_FALSE(long_value);
  EXPECT_EQ(long_value.error().code, "I18N_FORMAT_NUMBER_VALUE");
}

TEST(FormatNumberValue, WritesEveryShownPositionWithTheLocalesSymbols) {
  // The written form decides which positions appear: "1234.50" keeps its last zero, "007" its
  // leading ones, "1e3" is written out as 1000 and ".5" gains a zero before the point. Hindi
  // groups three digits and then twos, hence 12,34,56,789. With minimum grouping digits 2, "1234"
  // has just one digit before the separator and stays whole, while "12345" has two and is grouped.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"en", "1234567.891", "1,234,567.891"},
      {"en", "-0", "-0"},
      {"en", "+5", "+5"},
      {"en", "1234.50", "1,234.50"},
      {"en", "007", "007"},
      {"en", "0001234", "0,001,234"},  // padding zeros are grouped as ICU groups them
      {"en", "1e3", "1,000"},
      {"en", "-0.5", "-0.5"},
      {"en", ".5", "0.5"},
      {"en", "0.000000001", "0.000000001"},  // no rounding
      {"de", "-1234567.5", "-1.234.567,5"},
      {"hi", "123456789", "12,34,56,789"},
      {"es", "1234", "1234"},  // minimum grouping digits 2
      {"es", "12345", "12.345"},
      {"pl", "1234", "1234"},
      {"en-u-nu-arab", "-12.5", "\u061C-\u0661\u0662\u066B\u0665"},
      {"ar", "1234", "\u0661\u066C\u0662\u0663\u0664"},
      {"fa", "-3", "\u200E\u2212\u06F3"},
      {"th-u-nu-thai", "1234", "\u0E51,\u0E52\u0E53\u0E54"},
      {"en-u-nu-thai", "+7", "+\u0E57"},
      {"xx", "1234.5", "1,234.5"},  // no data of its own: root
      {"en-u-nu-roman", "1234", "1,234"},  // not a decimal system: the locale's default
  };
  for (const auto& [locale, value, text] : cases) EXPECT_EQ(formatted(locale, value), text) << locale << " " << value;
}

TEST(FormatNumberValue, PrintsAVeryLongValueWhole) {
  std::string value(30000, '0');
  value[0] = '9';
  value[29999] = '7';
  const std::string text = formatted("en", value + ".25");
  // 30000 digits form 10000 groups of three with 9999 separators between them, and ".25" adds 3
  // bytes. The length would be short if digits were dropped or an exponent were used.
  EXPECT_EQ(text.size(), 30000 + 9999 + 3);
  EXPECT_TRUE(text.starts_with("900,000,")) << text.substr(0, 10);
  EXPECT_TRUE(text.ends_with(",007.25"));
}

TEST(NumberParserData, EnglishRecord) {
  auto data = locale_numbers::load_number_parser_data(*icu_locale::parse_format_locale("en"), "plain");
  ASSERT_TRUE(data);
  // Compares the whole record, so it also covers entries that the table test below does not look
  // at, such as the plus sign. The values are given by position: reordering the members of the
  // record changes what this line means.
  locale_numbers::NumberParserData english{".", ",", "-", "", "+", "", "latn",
                                       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 3, 3};
  EXPECT_EQ(*data, english);
}

TEST(NumberParserData, FollowsTheFormattersChoiceOfSymbolsDigitsAndGrouping) {
  struct Case {
    const char* locale;
    const char* decimal;
    const char* grouping;
    const char* minus_prefix;
    const char* numbering_system;
    const char* zero;
    std::uint32_t primary;
    std::uint32_t secondary;
  };
  // The two numbers are the size of the group next to the decimal separator and of the groups
  // after it, so 3, 2 gives 12,34,567. Of the ten digits just the zero is compared.
  const Case cases[] = {
      {"hi", ".", ",", "-", "latn", "0", 3, 2},
      {"de", ",", ".", "-", "latn", "0", 3, 3},
      {"ar", "\u066B", "\u066C", "\u061C-", "arab", "\u0660", 3, 3},  // marks kept as the data has them
      {"fa", "\u066B", "\u066C", "\u200E\u2212", "arabext", "\u06F0", 3, 3},
      {"ar-u-nu-latn", ".", ",", "\u200E-", "latn", "0", 3, 3},
      // A keyword the locale has no symbols for: its default symbols, the keyword's digits.
      {"en-u-nu-thai", ".", ",", "-", "thai", "\u0E50", 3, 3},
      // An unknown keyword is dropped: the locale's default.
      {"en-u-nu-abcd", ".", ",", "-", "latn", "0", 3, 3},
  };
  for (const Case& c : cases) {
    auto locale = icu_locale::parse_format_locale(c.locale);
    ASSERT_TRUE(locale) << c.locale;
    auto data = locale_numbers::load_number_parser_data(*locale, "plain");
    ASSERT_TRUE(data) << c.locale;
    EXPECT_EQ(data->decimal, c.decimal) << c.locale;
    EXPECT_EQ(data->grouping, c.grouping) << c.locale;
    EXPECT_EQ(data->minus_prefix, c.minus_prefix) << c.locale;
    EXPECT_EQ(data->numbering_system, c.numbering_system) << c.locale;
    EXPECT_EQ(data->digits[0], c.zero) << c.locale;
    EXPECT_EQ(data->primary_group, c.primary) << c.locale;
    EXPECT_EQ(data->secondary_group, c.secondary) << c.locale;
  }
}


TEST(NumberParserData, DiagnosticsNameTheProfile) {
  using Kind = locale_numbers::NumberDataError::Kind;
  // The profile name holds a tab, which must come out as a backslash and a "t" in the message. A
  // library failure carries ICU's error name and uses the caller's label in its text; the two
  // missing-data kinds say "number profile" even when the label is "number parser", and have a
  // code of their own.
  const std::tuple<Kind, const char*, const char*, const char*> cases[] = {
      {Kind::library, "number parser", "I18N_FORMAT_DATA",
       "could not construct number parser profile \"p\\tq\": U_MISSING_RESOURCE_ERROR"},
      {Kind::no_symbols, "number parser", "I18N_NUMBER_PARSE_DATA",
       "number profile \"p\\tq\" did not load decimal symbols"},
      {Kind::no_digits, "number parser", "I18N_NUMBER_PARSE_DATA",
       "number profile \"p\\tq\" did not load decimal digits"},
      {Kind::library, "number", "I18N_FORMAT_DATA",
       "could not construct number profile \"p\\tq\": U_MISSING_RESOURCE_ERROR"},
  };
  for (const auto& [kind, label, code, message] : cases) {
    const auto diagnostic =
        locale_numbers::number_data_diagnostic({kind, kind == Kind::library ? "U_MISSING_RESOURCE_ERROR" : ""}, label, "p\tq");
    EXPECT_EQ(diagnostic.code, code);
    EXPECT_EQ(diagnostic.message, message);
  }
}

TEST(FormatNumberValue, RepeatedCallsAgreeAndFailuresAreNotRemembered) {
  // A good call, a bad locale and a bad value alternate on related input. From the second round
  // on, a kept result that was wrong, or a failure that spoiled later calls, would show up as a
  // changed text or code.
  for (int call = 0; call < 3; ++call) {
    EXPECT_EQ(formatted("de-CH", "-1234.5"), "-1\u2019234.5");
    auto bad = format_number_value(profiles(), "de-", "plain", "1");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, "I18N_FORMAT_LOCALE");
    auto value = format_number_value(profiles(), "de-CH", "plain", "1.");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().code, "I18N_FORMAT_NUMBER_VALUE");
  }
}

}  // namespace
