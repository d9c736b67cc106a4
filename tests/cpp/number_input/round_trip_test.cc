// What our writers write in a locale reads back as the value it was written from: numbers
// through every ICU locale's own notation, percentages through its percent patterns.
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>
#include <vector>

#include "locale_numbers/exact_decimal.h"
#include "locale_numbers/number_format.h"
#include "locale_numbers/percent_format.h"
#include "number_input/number_input.h"

namespace number_input {
namespace {

// Chosen for what a round trip could lose: leading and trailing zeros, the sign of zero, an
// explicit plus, group borders, and more digits than a double can hold.
const std::vector<std::string> kValues = {
    "0",       "-0",         "7",         "007",         "1.50",        "-1234567.89",  "+42",
    "100",     "1000",       "10000000",  "12345.6789",  "-0.00",       "0.000001",     "-999999.999",
    "+0.5",    "123456789012345678901234567890.0987654321",
};

// ICU owns the array it returns, so the locales are copied before more are added. Two of the extra
// ones ask for a numbering system by name, which brings in digits other than Latin ones.
std::vector<icu::Locale> every_locale() {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  std::vector<icu::Locale> all(locales, locales + count);
  all.emplace_back("ar-u-nu-arab");
  all.emplace_back("fa");
  all.emplace_back("hi-IN-u-nu-deva");
  return all;
}

// Reading drops a plus, so "+42" is expected back as "42".
std::string without_plus(std::string text) {
  if (text.starts_with('+')) text.erase(0, 1);
  return text;
}

std::string describe(const NumberParseResult& result) { return write_number_parse_result(result); }

TEST(RoundTrip, NumbersInEveryLocale) {
  for (const icu::Locale& locale : every_locale()) {
    // The writer's and the parser's data come from separate loaders, and the test holds only if
    // both agree on signs, separators and digits.
    auto written_data = locale_numbers::locale_number_data(locale);
    ASSERT_TRUE(written_data.has_value()) << locale.getName();
    auto data = locale_numbers::load_number_parser_data(locale, "number");
    ASSERT_TRUE(data.has_value()) << locale.getName();
    for (const std::string& text : kValues) {
      const auto value = locale_numbers::read_exact_decimal(text);
      ASSERT_TRUE(value.has_value());
      const std::string written = locale_numbers::write_localized_number(**written_data, *value);
      // The written text has no exponent, so allowing one must not change how it is read.
      for (auto notation : {format_registry::NumberNotation::decimal, format_registry::NumberNotation::decimal_or_scientific}) {
        const NumberParseResult read = parse_number_input(*data, notation, written);
        // Compares text and not numeric value: "1.50" must not come back as "1.5".
        EXPECT_EQ(read, NumberParseResult::valid(without_plus(text)))
            << locale.getName() << ": " << written << " read as " << describe(read);
      }
    }
  }
}

TEST(RoundTrip, PercentagesInEveryLocale) {
  for (const icu::Locale& locale : every_locale()) {
    auto number_data = locale_numbers::locale_number_data(locale);
    ASSERT_TRUE(number_data.has_value()) << locale.getName();
    auto format = locale_numbers::locale_percent_format(locale, **number_data);
    ASSERT_TRUE(format.has_value()) << locale.getName();
    auto parser = locale_numbers::build_percent_parser(locale, "percent");
    ASSERT_TRUE(parser.has_value()) << locale.getName();
    for (const std::string& text : kValues) {
      // The writer puts the value itself before the sign, so 7 is written as 7% and reads back as
      // 0.07. The expected ratio is therefore the value shifted two places down, with the plus
      // removed first.
      auto ratio = locale_numbers::read_exact_decimal(without_plus(text));
      ASSERT_TRUE(ratio.has_value() && ratio->shift(-2));
      const auto value = locale_numbers::read_exact_decimal(text);
      const std::string written = locale_numbers::write_localized_percent(**format, *value);
      const NumberParseResult read = parse_percent_input(*parser, format_registry::PercentAffix::required, written);
      EXPECT_EQ(read, NumberParseResult::valid(locale_numbers::write_decimal_text(*ratio)))
          << locale.getName() << ": " << written << " read as " << describe(read);
    }
  }
}

}  // namespace
}  // namespace number_input
