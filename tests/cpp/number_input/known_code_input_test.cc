// Number and percent input in locale texts of known codes without a bundle of their own
// (icu_locale/known_code_texts.h): what ICU writes for the whole text reads back as its value.
#include <gtest/gtest.h>
#include <unicode/numberformatter.h>
#include <unicode/numsys.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "icu_locale/known_code_texts.h"
#include "number_input/number_input.h"
#include "value_format/whole_locale_oracle.h"

namespace number_input {
namespace {

// Serves twice: how many texts to ask for, and the base of the lower bound on texts really read at
// the end of the test.
constexpr std::size_t kTexts = known_code_texts::kTextsCompared;

// The parse calls find these profiles by name, so "plain" and "pct" must match the names passed in
// the test. The percent profile demands the sign, because ICU's text carries one.
format_registry::FormatRegistrySpec input_registry() {
  format_registry::FormatRegistrySpec spec;
  spec.number.emplace("plain", format_registry::NumberProfile{});
  spec.percent.emplace("pct", format_registry::PercentProfile{{format_registry::PercentAffix::required}});
  return spec;
}

std::string valid_value(std::string_view value) {
  return R"({"state":"valid","value":")" + std::string(value) + R"(","error":null})";
}

// Both ICU calls share one status, checked once at the end. A failure becomes a text that cannot
// parse as a number, so it is listed as a difference and doesn't stop the loop.
std::string icu_text(const icu::number::LocalizedNumberFormatter& formatter, double value) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
  return U_FAILURE(status) ? "ICU failed" : icu_locale::to_utf8(text);
}

// Under the numbering systems arab and arabext our percent sign is U+066A wherever ICU writes "%"
// (a departure the README lists), and that is what input reads.
std::string with_our_percent_sign(const icu::Locale& locale, std::string text) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::NumberingSystem> system(icu::NumberingSystem::createInstance(locale, status));
  // If the numbering system can't be loaded, the empty name matches neither system and the text
  // stays as ICU wrote it.
  const std::string_view name = U_SUCCESS(status) ? system->getName() : "";
  if (name != "arab" && name != "arabext") return text;
  // The replacement holds no "%", so searching again from the same position moves on and the loop
  // ends.
  for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) text.replace(at, 1, "\u066A");
  return text;
}

TEST(KnownCodeInput, NumbersAndPercentagesIcuWritesForTheWholeTextReadBack) {
  const format_registry::FormatRegistrySpec registry = input_registry();
  std::vector<std::string> differences;
  std::size_t read = 0;
  for (const std::string& text : known_code_texts::texts(kTexts)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale whole = value_format_test::whole_locale_for_icu(icu::Locale::forLanguageTag(text, status));
    if (U_FAILURE(status)) continue;
    const auto numbers = icu::number::NumberFormatter::withLocale(whole);
    const std::string number = icu_text(numbers, -1234567.5);
    const auto parsed_number = parse_number_json(registry, text, "plain", number);
    // ICU's percent unit adds the sign but does not multiply, hence the scale by 10^2: 0.25 is
    // written as 25 percent and must read back as 0.25.
    const std::string percent = with_our_percent_sign(
        whole, icu_text(numbers.unit(icu::NoUnit::percent()).scale(icu::number::Scale::powerOfTen(2)), 0.25));
    const auto parsed_percent = parse_percent_json(registry, text, "pct", percent);
    ++read;
    if (!parsed_number || *parsed_number != valid_value("-1234567.5")) {
      differences.push_back(text + " " + number + ": " + (parsed_number ? *parsed_number : "refused"));
    }
    if (!parsed_percent || *parsed_percent != valid_value("0.25")) {
      differences.push_back(text + " " + percent + ": " + (parsed_percent ? *parsed_percent : "refused"));
    }
  }
  // Skipped texts are not counted, so this fails unless at least kTexts - 49 were read; an empty
  // list of differences alone would also pass if nothing had been tried.
  EXPECT_GT(read, kTexts - 50);
  EXPECT_EQ(differences, std::vector<std::string>{});
}

}  // namespace
}  // namespace number_input
