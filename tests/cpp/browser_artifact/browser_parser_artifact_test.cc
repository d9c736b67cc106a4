/*
 * Builds the number and percent parsing data for one locale from a format registry and compares
 * the JSON with text written out here. The expected values for "en" are spelled out in full, while
 * the other locales are checked in part. The tests also cover the revision hash, an empty registry
 * and a locale that is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "browser_artifact/browser_artifact.h"
#include "i18n_common/diagnostic_json.h"
#include "i18n_common/sha256.h"

namespace {

using format_registry::FormatRegistrySpec;
using format_registry::NumberNotation;
using format_registry::PercentAffix;

// Returns the artifact, or the diagnostic as JSON, so both outcomes can be compared as strings.
std::string build(const FormatRegistrySpec& formats, std::string_view locale) {
  const auto artifact = browser_artifact::build_browser_parser_artifact(formats, "formats-1", locale);
  return artifact ? *artifact : i18n_common::write_diagnostic_json(artifact.error());
}

// One profile for each notation and each affix setting used here. "pct" is added before "bare",
// yet the artifact lists "bare" first.
FormatRegistrySpec registry() {
  FormatRegistrySpec formats;
  formats.number["plain"].input.notation = NumberNotation::decimal;
  formats.number["sci"].input.notation = NumberNotation::decimal_or_scientific;
  formats.percent["pct"].input.affix = PercentAffix::required;
  formats.percent["bare"].input.affix = PercentAffix::omit;
  return formats;
}

// Keys are written in alphabetical order, so "notation", which varies by profile, falls between
// "minus_suffix" and "plus_prefix"; the fixed text is split in two around it.
constexpr std::string_view kEnglishSymbols =
    R"("decimal":".","digits":["0","1","2","3","4","5","6","7","8","9"],"grouping":",","minus_prefix":"-",)"
    R"("minus_suffix":"",)";
constexpr std::string_view kEnglishTail = R"("plus_prefix":"+","plus_suffix":"","primary_group":3,"secondary_group":3})";

std::string english_symbols(std::string_view notation) {
  return "{" + std::string(kEnglishSymbols) + "\"notation\":\"" + std::string(notation) + "\"," +
         std::string(kEnglishTail);
}

// The percent profiles set no notation and come out as "decimal". Both affix settings give the
// same three patterns, for a minus, a plus and no sign.
TEST(BrowserParserArtifact, EnglishProfiles) {
  const std::string numbers =
      "{\"plain\":" + english_symbols("decimal") + ",\"sci\":" + english_symbols("decimal_or_scientific") + "}";
  const std::string patterns =
      R"([{"negative":true,"prefix":"-","suffix":"%"},{"negative":false,"prefix":"+","suffix":"%"},)"
      R"({"negative":false,"prefix":"","suffix":"%"}])";
  const std::string percent = "{\"bare\":{\"affix\":\"omit\",\"numbers\":" + english_symbols("decimal") +
                              ",\"patterns\":" + patterns + "},\"pct\":{\"affix\":\"required\",\"numbers\":" +
                              english_symbols("decimal") + ",\"patterns\":" + patterns + "}}";
  // The hash covers an array of bare values, led by schema version 1 and the locale, whereas the
  // object below sorts its keys.
  const std::string revision =
      i18n_common::sha256_hex("[1,\"en\",\"formats-1\"," + numbers + "," + percent + "]");
  EXPECT_EQ(build(registry(), "en"), "{\"formats_revision\":\"formats-1\",\"locale\":\"en\",\"number\":" + numbers +
                                         ",\"percent\":" + percent + ",\"revision\":\"" + revision +
                                         "\",\"schema_version\":1}");
}

TEST(BrowserParserArtifact, EmptyRegistryAndLocaleTexts) {
  const std::string empty = build({}, "en");
  const std::string revision = i18n_common::sha256_hex(R"([1,"en","formats-1",{},{}])");
  EXPECT_EQ(empty, R"({"formats_revision":"formats-1","locale":"en","number":{},"percent":{},"revision":")" + revision +
                       R"(","schema_version":1})");
  // The locale is written as given, so two spellings of one locale differ.
  const std::string other = build({}, "EN");
  EXPECT_NE(other, empty);
  EXPECT_NE(other.find(R"("locale":"EN")"), std::string::npos);
  // Checks the head alone, as the symbols after it depend on ICU's locale data.
  EXPECT_TRUE(build(registry(), "de-CH").starts_with(R"({"formats_revision":"formats-1","locale":"de-CH")"));
}

// The registry has profiles, so the diagnostic must come from the locale itself and not from a
// profile.
TEST(BrowserParserArtifact, InvalidLocaleBeforeAnyProfile) {
  const std::string refused = build(registry(), "not a locale");
  EXPECT_TRUE(refused.starts_with(R"({"code":"I18N_FORMAT_LOCALE","message":"invalid format locale \"not a locale\": )"))
      << refused;
}

// The locale's -u-nu- extension selects the digits. They stand in the JSON as the characters
// themselves, not as escapes.
TEST(BrowserParserArtifact, ArabicDigits) {
  FormatRegistrySpec formats;
  formats.number["n"] = {};
  const std::string text = build(formats, "ar-EG-u-nu-arab");
  EXPECT_NE(text.find("\"digits\":[\"\u0660\",\"\u0661\""), std::string::npos) << text;
}

}  // namespace
