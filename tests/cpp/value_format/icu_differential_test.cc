// Every method that writes a number with our own writer between ICU's affixes, against ICU's
// own formatter set up to mean the same call: every locale ICU lists, some numbering-system and
// region keywords, several currencies and amounts of several sizes and both signs. A failure
// gives the number of calls that differ and the first few of them.
#include <gtest/gtest.h>
#include <unicode/currunit.h>
#include <unicode/decimfmt.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/numsys.h>
#include <unicode/reldatefmt.h>
#include <unicode/uchar.h>
#include <unicode/ucurr.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "icu_locale/canonical_locale.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/known_code_texts.h"
#include "locale_numbers/message_functions.h"
#include "locale_numbers/number_format.h"
#include "value_format_test_support.h"
#include "whole_locale_oracle.h"

namespace {

namespace icu_number = icu::number;
using value_format_test::registry;
using value_format_test::shown;

using value_format_test::kLocaleStride;

// Compared in the sanitized tree too: currency, percent or percent-unit numbers have been seen
// written unlike ICU there.
constexpr std::string_view kAlwaysCompared[] = {"fr-CH", "de-AT", "en-DE", "pt-CV", "mr", "bn", "tr", "eu", "ku"};

// Numbering systems other than the default (latn where the default is not), and regions that
// change the locale's own currency.
constexpr std::string_view kKeywordLocales[] = {
    "en-u-nu-arab",  "ar-u-nu-arab",    "fa-u-nu-arabext", "ur-IN-u-nu-arabext", "en-u-nu-deva",
    "hi-u-nu-deva",  "mr-u-nu-latn",    "bn-u-nu-beng",    "bn-u-nu-latn",       "th-u-nu-thai",
    "ja-u-nu-fullwide", "ar-u-nu-latn", "fa-u-nu-latn",    "ar-EG-u-nu-latn",    "en-u-rg-dezzzz",
    "pt-u-rg-cvzzzz", "fr-u-rg-chzzzz", "de-u-rg-atzzzz",
};

struct TestLocale {
  std::string tag;
  icu::Locale locale;
};

const std::vector<TestLocale>& test_locales() {
  static const std::vector<TestLocale> locales = [] {
    // Texts of known codes without a bundle first: each builds the entries its bundle's name keys,
    // which the bundle's own locale then finds.
    std::vector<std::string> tags = known_code_texts::texts(value_format_test::kKnownCodeTexts);
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t index = 0; index < count; ++index) {
      UErrorCode status = U_ZERO_ERROR;
      std::string tag = available[index].toLanguageTag<std::string>(status);
      const bool kept = index % kLocaleStride == 0 || std::ranges::find(kAlwaysCompared, tag) != std::end(kAlwaysCompared);
      if (!icu_locale::failed(status) && kept) tags.push_back(std::move(tag));
    }
    tags.insert(tags.end(), std::begin(kKeywordLocales), std::end(kKeywordLocales));
    tags.insert(tags.end(), std::begin(value_format_test::kWrittenAroundLocales),
                std::end(value_format_test::kWrittenAroundLocales));
    std::vector<TestLocale> parsed;
    for (const std::string& tag : tags) {
      // ICU is given the locale as written (root where no bundle below root has data,
      // whole_locale_oracle.h); ours reads only the part of it ICU reads.
      auto locale = icu_locale::parse_locale(tag);
      EXPECT_TRUE(locale.has_value()) << tag;
      if (locale) parsed.push_back({tag, value_format_test::whole_locale_for_icu(*locale)});
    }
    return parsed;
  }();
  return locales;
}

// What a plain decimal text ("-001.50", "+7") shows: ICU is told to show the same.
struct WrittenDigits {
  int integer = 0;
  int fraction = 0;
  bool plus = false;
  bool minus = false;
};

WrittenDigits written_digits(std::string_view text) {
  WrittenDigits digits;
  digits.plus = text.starts_with('+');
  digits.minus = text.starts_with('-');
  if (digits.plus || digits.minus) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  digits.integer = static_cast<int>(point == std::string_view::npos ? text.size() : point);
  digits.fraction = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return digits;
}

std::string icu_text(const icu_number::LocalizedNumberFormatter& formatter, std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  UErrorCode status = U_ZERO_ERROR;
  const auto formatted = formatter.formatDecimal(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  const icu::UnicodeString result = formatted.toString(status);
  if (icu_locale::failed(status)) return "ICU failed: " + icu_locale::error_text(status);
  return icu_locale::to_utf8(result);
}

// ICU's formatter for the exact decimal `text` as written: every written digit shown, a written
// "+" shown as the locale's plus sign.
icu_number::LocalizedNumberFormatter showing_as_written(const icu_number::LocalizedNumberFormatter& formatter,
                                                        std::string_view text) {
  const WrittenDigits digits = written_digits(text);
  auto exact = formatter.integerWidth(icu_number::IntegerWidth::zeroFillTo(digits.integer))
                   .precision(icu_number::Precision::minFraction(digits.fraction));
  return digits.plus ? exact.sign(UNUM_SIGN_ALWAYS) : exact;
}

// Spaces other than U+0020 and format characters (direction marks) as \u{hex}, so that a
// failure shows where two texts differ.
std::string visible(std::string_view text) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string out;
  for (int32_t index = 0; index < unicode.length(); index = unicode.moveIndex32(index, 1)) {
    const UChar32 c = unicode.char32At(index);
    const int8_t type = u_charType(c);
    if ((type == U_SPACE_SEPARATOR && c != ' ') || type == U_FORMAT_CHAR) {
      out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
    } else {
      icu::UnicodeString(c).toUTF8String(out);
    }
  }
  return out;
}

// The calls of one method compared so far, and the first of those whose texts differ.
class Differences {
 public:
  explicit Differences(std::string_view method) : method_(method) {}

  void compare(const std::string& locale, std::string_view input, const std::string& ours, const std::string& icu) {
    ++calls_;
    if (ours == icu) return;
    ++differing_;
    locales_.insert(locale);
    if (first_.size() < kShown) {
      first_.push_back(fmt::format("  {} {}: ours \"{}\", ICU \"{}\"", locale, input, visible(ours), visible(icu)));
    }
  }

  std::size_t calls() const { return calls_; }
  bool none() const { return differing_ == 0; }

  std::string report() const {
    std::string text = fmt::format("{}: {} of {} calls differ from ICU, in {} locales; the first {}:", method_,
                                   differing_, calls_, locales_.size(), first_.size());
    for (const std::string& line : first_) text += "\n" + line;
    return text;
  }

 private:
  static constexpr std::size_t kShown = 20;
  std::string method_;
  std::size_t calls_ = 0;
  std::size_t differing_ = 0;
  std::set<std::string> locales_;
  std::vector<std::string> first_;
};

// Amounts of both signs, exact halves where a currency rounds, and sizes that reach a second and a
// fourth group.
constexpr std::string_view kAmounts[] = {"0",      "7",          "-0.5",       "+42.125",
                                         "1234.5", "-1234567.891", "12345678901234.56"};

// The currencies every locale shows, then the locale's own (its region's, or the one its keywords
// name); a currency whose standard rounding has an increment is left out (format_currency refuses it).
std::vector<std::string> currencies_of(const icu::Locale& locale) {
  std::vector<std::string> codes = {"EUR", "USD", "JPY", "INR", "CHF", "CVE", "KWD"};
  UErrorCode status = U_ZERO_ERROR;
  char16_t own[4] = {};
  ucurr_forLocale(locale.getName(), own, 4, &status);
  if (icu_locale::failed(status) || own[0] == 0) return codes;
  std::string code;
  icu::UnicodeString(own).toUTF8String(code);
  const double increment = ucurr_getRoundingIncrementForUsage(own, UCURR_USAGE_STANDARD, &status);
  if (std::ranges::find(codes, code) == codes.end() && increment == 0 && !icu_locale::failed(status)) {
    codes.push_back(code);
  }
  return codes;
}

TEST(IcuDifferential, FormatCurrencyEqualsIcusCurrencyFormatter) {
  Differences differences("format_currency");
  for (const auto& [tag, locale] : test_locales()) {
    for (const std::string& code : currencies_of(locale)) {
      UErrorCode status = U_ZERO_ERROR;
      const icu::CurrencyUnit unit(icu::UnicodeString::fromUTF8(code).getTerminatedBuffer(), status);
      ASSERT_FALSE(icu_locale::failed(status)) << code;
      // Half away from zero at the currency's standard digits, which are always shown.
      const auto formatter = icu_number::NumberFormatter::withLocale(locale)
                                 .unit(unit)
                                 .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                                 .precision(icu_number::Precision::currency(UCURR_USAGE_STANDARD))
                                 .roundingMode(UNUM_ROUND_HALFUP);
      const auto signed_formatter = formatter.sign(UNUM_SIGN_ALWAYS);
      for (const std::string_view amount : kAmounts) {
        const std::string ours = shown(value_format::format_currency(registry(), {tag, "money"}, amount, code));
        const std::string icu = icu_text(amount.starts_with('+') ? signed_formatter : formatter, amount);
        differences.compare(tag, fmt::format("{} {}", amount, code), ours, icu);
      }
    }
  }
  EXPECT_GT(differences.calls(), test_locales().size() * 7 * std::size(kAmounts));
  EXPECT_TRUE(differences.none()) << differences.report();
}

// Ratios: the percentage keeps the fraction digits the ratio wrote beyond its second.
constexpr std::string_view kRatios[] = {"0",     "-0",        "0.25",       "0.250",      "+0.5",
                                        "-0.5",  "0.001",     "1",          "12.3456789", "123.4567",
                                        "-1234.5678", "98765432.1"};

bool writes_arabic_percent_sign(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::NumberingSystem> system(icu::NumberingSystem::createInstance(locale, status));
  if (icu_locale::failed(status)) return false;
  const std::string_view name = system->getName();
  return name == "arab" || name == "arabext";
}

// Under the numbering systems arab and arabext our percent sign is U+066A wherever ICU writes "%".
std::string with_arabic_percent_sign(std::string text) {
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
    text.replace(at, 1, "\u066A");
  }
  return text;
}

TEST(IcuDifferential, FormatPercentEqualsIcusPercentFormatter) {
  Differences differences("format_percent");
  for (const auto& [tag, locale] : test_locales()) {
    const auto formatter = icu_number::NumberFormatter::withLocale(locale)
                               .unit(icu::NoUnit::percent())
                               .scale(icu_number::Scale::powerOfTen(2));
    const bool arabic_sign = writes_arabic_percent_sign(locale);
    for (const std::string_view ratio : kRatios) {
      const WrittenDigits digits = written_digits(ratio);
      auto percentage = formatter.precision(icu_number::Precision::minFraction(std::max(digits.fraction - 2, 0)));
      if (digits.plus) percentage = percentage.sign(UNUM_SIGN_ALWAYS);
      std::string icu = icu_text(percentage, ratio);
      if (arabic_sign) icu = with_arabic_percent_sign(std::move(icu));
      differences.compare(tag, ratio, shown(value_format::format_percent(registry(), {tag, "share"}, ratio)), icu);
    }
  }
  EXPECT_GT(differences.calls(), test_locales().size() * std::size(kRatios) - 1);
  EXPECT_TRUE(differences.none()) << differences.report();
}

// Numbers as written: leading zeros, trailing fraction zeros, a written sign, negative zero.
constexpr std::string_view kNumbers[] = {"0",      "-0",       "+5",           "7",          "-0.5",
                                         "1.50",   "0.000123", "0001234",      "-1234.5",    "1234567.891",
                                         "12345678901234.56"};

TEST(IcuDifferential, FormatNumberEqualsIcusDecimalFormatter) {
  Differences differences("format_number");
  for (const auto& [tag, locale] : test_locales()) {
    const auto formatter = icu_number::NumberFormatter::withLocale(locale);
    for (const std::string_view value : kNumbers) {
      const auto ours = locale_numbers::format_number_value(registry().number, tag, "plain", value);
      differences.compare(tag, value, shown(ours), icu_text(showing_as_written(formatter, value), value));
    }
  }
  EXPECT_GT(differences.calls(), test_locales().size() * std::size(kNumbers) - 1);
  EXPECT_TRUE(differences.none()) << differences.report();
}

// A message's NUMBER(value, profile: name), the number isolated between U+2068 and U+2069.
TEST(IcuDifferential, NumberMessageFunctionEqualsIcusDecimalFormatter) {
  Differences differences("NUMBER");
  for (const auto& [tag, locale] : test_locales()) {
    const locale_numbers::NumberFunctionState state{registry(), tag};
    const auto formatter = icu_number::NumberFormatter::withLocale(locale);
    for (const std::string_view value : kNumbers) {
      const fluent::FunctionArguments arguments{{std::string(value)}, {{"profile", std::string("plain")}}};
      const fluent::Value result = locale_numbers::number_function(state, arguments);
      const auto* text = std::get_if<std::string>(&result);
      const std::string ours = text != nullptr ? *text : "the error value";
      differences.compare(tag, value, ours,
                          "\u2068" + icu_text(showing_as_written(formatter, value), value) + "\u2069");
    }
  }
  EXPECT_GT(differences.calls(), test_locales().size() * std::size(kNumbers) - 1);
  EXPECT_TRUE(differences.none()) << differences.report();
}

// Values whose plural categories differ in many languages (one, two, few, many; a shown fraction),
// both signs and negative zero. Percent and permille are written in the percent pattern in the short
// and narrow widths, where the sign stands otherwise than in the unit's pattern in some locales.
constexpr std::string_view kUnitValues[] = {"0", "-0", "1", "-1", "1.0", "2", "3", "11", "1.5", "+21", "-1234.5",
                                            "12345678.9"};

TEST(IcuDifferential, FormatUnitEqualsIcusUnitFormatter) {
  Differences differences("format_unit");
  const std::pair<const char*, UNumberUnitWidth> widths[] = {
      {"long", UNUM_UNIT_WIDTH_FULL_NAME}, {"short", UNUM_UNIT_WIDTH_SHORT}, {"narrow", UNUM_UNIT_WIDTH_NARROW}};
  for (const auto& [tag, locale] : test_locales()) {
    for (const char* id : {"meter", "kilometer-per-hour", "celsius", "percent", "permille"}) {
      UErrorCode status = U_ZERO_ERROR;
      const auto measure = icu::MeasureUnit::forIdentifier(id, status);
      ASSERT_FALSE(icu_locale::failed(status)) << id;
      for (const auto& [profile, width] : widths) {
        const auto formatter = icu_number::NumberFormatter::withLocale(locale).unit(measure).unitWidth(width);
        for (const std::string_view value : kUnitValues) {
          const std::string ours = shown(value_format::format_unit(registry(), {tag, profile}, value, id));
          differences.compare(tag, fmt::format("{} {} {}", value, id, profile), ours,
                              icu_text(showing_as_written(formatter, value), value));
        }
      }
    }
  }
  EXPECT_GT(differences.calls(), test_locales().size() * 15 * std::size(kUnitValues) - 1);
  EXPECT_TRUE(differences.none()) << differences.report();
}

// ICU's relative-time formatter takes a double and a number format of ours to choose: the values
// are short enough to be exact doubles, and the number format shows their written fraction digits.
constexpr std::string_view kDayValues[] = {"0",  "-0",  "1",  "-1",   "2",      "-2",       "3",
                                           "+3", "11",  "1.5", "-0.5", "1234.50", "-1234567", "12345678.9"};

std::unique_ptr<icu::RelativeDateTimeFormatter> day_formatter(const icu::Locale& locale, int fraction_digits) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> numbers(icu::NumberFormat::createInstance(locale, status));
  auto* decimal = dynamic_cast<icu::DecimalFormat*>(numbers.get());
  if (icu_locale::failed(status) || decimal == nullptr) return nullptr;
  // The locale's minimum grouping digits, as in every number we write: ICU's default number format
  // for relative times keeps the older rule of a separator from four integer digits on.
  decimal->setMinimumGroupingDigits(UNUM_MINIMUM_GROUPING_DIGITS_AUTO);
  numbers->setMinimumFractionDigits(fraction_digits);
  numbers->setMaximumFractionDigits(fraction_digits);
  auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(locale, numbers.release(), UDAT_STYLE_LONG,
                                                                    UDISPCTX_CAPITALIZATION_NONE, status);
  if (icu_locale::failed(status)) return nullptr;
  return formatter;
}

TEST(IcuDifferential, FormatRelativeTimeEqualsIcusRelativeTimeFormatter) {
  Differences differences("format_relative_time");
  for (const auto& [tag, locale] : test_locales()) {
    std::map<int, std::unique_ptr<icu::RelativeDateTimeFormatter>> by_fraction_digits;
    for (const std::string_view value : kDayValues) {
      const WrittenDigits digits = written_digits(value);
      auto& formatter = by_fraction_digits[digits.fraction];
      if (!formatter) formatter = day_formatter(locale, digits.fraction);
      ASSERT_TRUE(formatter) << tag;
      const std::string_view plain = value.starts_with('+') ? value.substr(1) : value;
      double days = 0;
      ASSERT_EQ(std::from_chars(plain.data(), plain.data() + plain.size(), days).ec, std::errc()) << value;
      UErrorCode status = U_ZERO_ERROR;
      const icu::FormattedRelativeDateTime formatted = formatter->formatNumericToValue(days, UDAT_REL_UNIT_DAY, status);
      const icu::UnicodeString icu = formatted.toString(status);
      ASSERT_FALSE(icu_locale::failed(status)) << tag << " " << value;
      differences.compare(tag, value, shown(value_format::format_relative_time(registry(), {tag, "days"}, value, "day")),
                          icu_locale::to_utf8(icu));
    }
  }
  EXPECT_GT(differences.calls(), test_locales().size() * std::size(kDayValues) - 1);
  EXPECT_TRUE(differences.none()) << differences.report();
}

}  // namespace
