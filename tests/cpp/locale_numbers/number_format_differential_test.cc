// Our writer against ICU's own decimal formatter, over every locale ICU lists and some
// numbering-system variants. ICU is told to keep what the exact decimal shows: unlimited
// precision with the shown fraction digits as a minimum, the shown integer digits as the
// integer width (ICU pads up to 999), and the sign always shown for a written "+".
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <string>
#include <vector>

#include "icu_locale/format_locale.h"
#include "icu_locale/icu_setup.h"
#include "locale_numbers/number_format.h"

namespace {

namespace icu_number = icu::number;

std::string icu_text(const icu::Locale& locale, const locale_numbers::ExactDecimal& value, const std::string& text) {
  auto formatter = icu_number::NumberFormatter::withLocale(locale).integerWidth(
      icu_number::IntegerWidth::zeroFillTo(value.highest_shown() + 1));
  formatter = value.lowest_shown() < 0 ? formatter.precision(icu_number::Precision::minFraction(-value.lowest_shown()))
                                       : formatter.precision(icu_number::Precision::unlimited());
  if (value.sign() == locale_numbers::DecimalSign::positive) formatter = formatter.sign(UNUM_SIGN_ALWAYS);
  UErrorCode status = U_ZERO_ERROR;
  const std::string plain = text.starts_with('+') ? text.substr(1) : text;
  const auto formatted = formatter.formatDecimal(icu::StringPiece(plain), status);
  const icu::UnicodeString result = formatted.toString(status);
  EXPECT_FALSE(icu_locale::failed(status)) << locale.getName() << " " << text;
  return icu_locale::to_utf8(result);
}

std::vector<std::string> differential_locales() {
  std::vector<std::string> names;
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t index = 0; index < count; ++index) {
    std::string tag;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&tag);
    available[index].toLanguageTag(sink, status);
    if (!icu_locale::failed(status)) names.push_back(tag);
  }
  for (const char* tag : {"en-u-nu-arab", "en-u-nu-deva", "ar-u-nu-latn", "fa-u-nu-latn", "hi-u-nu-deva",
                          "th-u-nu-thai", "bn-u-nu-latn", "ar-EG", "ar-MA", "ur-IN", "ps", "my", "mr",
                          "en-u-nu-mathbold", "ja-u-nu-fullwide", "zh-u-nu-hanidec"}) {
    names.push_back(tag);
  }
  return names;
}

TEST(FormatNumberDifferential, EqualsIcusDecimalFormatterOnEveryLocale) {
  const std::vector<std::string> values = {
      "0", "-0", "-0.00", "+0", "7", "-7", "+7", "1000", "12345", "-123456", "1234567.891", "-0.000123", "+1234.5",
      "00012", "0001234", "1.50", "1234567890123456789012345.6789", "00000000000000000000001", "9.999e2",
      "0." + std::string(300, '0') + "1", std::string(120, '9'), "-" + std::string(998, '0') + ".5",
  };
  std::vector<locale_numbers::ExactDecimal> decimals;
  for (const std::string& text : values) decimals.push_back(*locale_numbers::read_exact_decimal(text));
  std::size_t compared = 0;
  for (const std::string& tag : differential_locales()) {
    auto locale = icu_locale::parse_format_locale(tag);
    if (!locale) continue;  // ICU lists a few names that are not locale identifiers ("root")
    auto data = locale_numbers::locale_number_data(*locale);
    ASSERT_TRUE(data) << tag;
    for (std::size_t index = 0; index < values.size(); ++index) {
      EXPECT_EQ(locale_numbers::write_localized_number(**data, decimals[index]),
                icu_text(*locale, decimals[index], values[index]))
          << tag << " " << values[index];
      ++compared;
    }
  }
  EXPECT_GT(compared, 700 * values.size());
}

}  // namespace
