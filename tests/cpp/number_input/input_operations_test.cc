/*
 * Runs typed text through number and percent parsing and compares the JSON that comes back. Input
 * that was read, complete or not, yields a state of valid, incomplete or invalid with a reason,
 * while an unknown profile or bad locale yields a diagnostic instead. One helper turns both kinds
 * of result into a string, so a test can compare either with a single line.
 */
#include <gtest/gtest.h>

#include <string>

#include "number_input/number_input.h"

namespace number_input {
namespace {

using format_registry::NumberNotation;
using format_registry::PercentAffix;

// Number and percent profiles are looked up separately, so "pct" is unknown to number parsing and
// "plain" to percent parsing. "sci" accepts exponents, which the default notation of "plain" does
// not.
format_registry::FormatRegistrySpec registry() {
  format_registry::FormatRegistrySpec spec;
  spec.number.emplace("plain", format_registry::NumberProfile{});
  spec.number.emplace("sci", format_registry::NumberProfile{{NumberNotation::decimal_or_scientific}});
  spec.percent.emplace("pct", format_registry::PercentProfile{{PercentAffix::required}});
  spec.percent.emplace("bare", format_registry::PercentProfile{{PercentAffix::omit}});
  return spec;
}

// The result JSON, or "CODE: message".
std::string outcome(const std::expected<std::string, i18n_common::I18nDiagnostic>& json) {
  return json ? *json : std::string(json.error().code) + ": " + json.error().message;
}

std::string number(std::string_view profile, std::string_view input, std::string_view locale = "en") {
  return outcome(parse_number_json(registry(), locale, profile, input));
}

std::string percent(std::string_view profile, std::string_view input, std::string_view locale = "en") {
  return outcome(parse_percent_json(registry(), locale, profile, input));
}

// A valid result has a null error, the other two states a null value. The arguments are inserted
// without escaping, so they must not contain quotes or backslashes.
std::string valid(std::string_view value) { return R"({"state":"valid","value":")" + std::string(value) + R"(","error":null})"; }
std::string incomplete(std::string_view reason) {
  return R"({"state":"incomplete","value":null,"error":")" + std::string(reason) + "\"}";
}
std::string invalid(std::string_view reason) {
  return R"({"state":"invalid","value":null,"error":")" + std::string(reason) + "\"}";
}

// In "12,34,567" the last group is right, but English also wants three digits in the group before
// it, and "34" has two. "1e32767" is written out as a 1 and 32767 zeros; "10e32767" needs one
// digit more and is out of range. "e5" has no number before the exponent, so it counts as empty.
TEST(ParseNumberJson, EnglishInput) {
  EXPECT_EQ(number("plain", "1,234.5"), valid("1234.5"));
  EXPECT_EQ(number("plain", "007"), valid("007"));
  EXPECT_EQ(number("plain", "-0"), valid("-0"));
  EXPECT_EQ(number("plain", ""), incomplete("empty"));
  EXPECT_EQ(number("plain", " 1"), invalid("whitespace"));
  EXPECT_EQ(number("plain", "12,34,567"), invalid("wrong_secondary_group"));
  EXPECT_EQ(number("plain", "1e5"), invalid("foreign_or_invalid_digit"));
  EXPECT_EQ(number("sci", "1e5"), valid("100000"));
  EXPECT_EQ(number("sci", "1e5e3"), invalid("multiple_exponents"));
  EXPECT_EQ(number("sci", "1e32767"), valid("1" + std::string(32767, '0')));
  EXPECT_EQ(number("sci", "10e32767"), invalid("number_out_of_range"));
  EXPECT_EQ(number("sci", "e5"), incomplete("empty"));
}

// The later arguments are often wrong or empty too, which shows the order. Empty input alone would
// be "incomplete", but with a bad locale the locale is reported.
TEST(ParseNumberJson, ProfileBeforeLocaleBeforeInput) {
  EXPECT_EQ(number("Plain", "x", "not a locale!"), "I18N_FORMAT_PROFILE_UNKNOWN: unknown number format profile \"Plain\"");
  EXPECT_EQ(number("pct", "1"), "I18N_FORMAT_PROFILE_UNKNOWN: unknown number format profile \"pct\"");
  EXPECT_TRUE(number("plain", "", "not a locale!").starts_with("I18N_FORMAT_LOCALE: invalid format locale \"not a locale!\": "));
  EXPECT_EQ(percent("plain", "1%"), "I18N_FORMAT_PROFILE_UNKNOWN: unknown percent format profile \"plain\"");
  EXPECT_TRUE(percent("pct", "", "en_US").starts_with("I18N_FORMAT_LOCALE: "));
}

// With arab digits in force, ASCII digits are refused, in the number and in the exponent alike.
// Arabic 1, "e", Arabic 2 is 1e2, hence 100.
TEST(ParseNumberJson, TheLocalesOwnDigits) {
  EXPECT_EQ(number("plain", "12", "ar-u-nu-arab"), invalid("foreign_or_invalid_digit"));
  EXPECT_EQ(number("plain", "\u0661\u0662", "ar-u-nu-arab"), valid("12"));
  EXPECT_EQ(number("sci", "\u0661e\u0662", "ar-u-nu-arab"), valid("100"));
  EXPECT_EQ(number("sci", "\u0661e2", "ar-u-nu-arab"), invalid("foreign_or_invalid_exponent_digit"));
}

// The result is the number divided by 100 by moving the point two places, so digits are kept:
// "12.5%" gives 0.125 and "100%" gives 1.00, not 1. A plus is accepted but not kept. The
// right-to-left mark U+200F is ignored, whereas the isolate U+2066 is refused.
TEST(ParsePercentJson, RequiredAffix) {
  EXPECT_EQ(percent("pct", "12.5%"), valid("0.125"));
  EXPECT_EQ(percent("pct", "-12%"), valid("-0.12"));
  EXPECT_EQ(percent("pct", "+12%"), valid("0.12"));
  EXPECT_EQ(percent("pct", "100%"), valid("1.00"));
  EXPECT_EQ(percent("pct", "0%"), valid("0.00"));
  EXPECT_EQ(percent("pct", "12"), incomplete("missing_percent_affix"));
  EXPECT_EQ(percent("pct", "%"), incomplete("empty"));
  EXPECT_EQ(percent("pct", "%12"), invalid("wrong_percent_affix"));
  EXPECT_EQ(percent("pct", "12 %"), invalid("whitespace"));
  EXPECT_EQ(percent("pct", "\u206612%"), invalid("bidi_control"));
  EXPECT_EQ(percent("pct", "\u200f12%\u200f"), valid("0.12"));
}

// Leaving out the sign does not change the meaning: "12.5" is still divided by 100. A percent sign
// that is typed anyway is treated as a foreign character.
TEST(ParsePercentJson, OmittedAffix) {
  EXPECT_EQ(percent("bare", "12.5"), valid("0.125"));
  EXPECT_EQ(percent("bare", "12.5%"), invalid("foreign_or_invalid_digit"));
}

// Turkish writes the percent sign before the number.
TEST(ParsePercentJson, ALocaleWithThePercentSignFirst) {
  EXPECT_EQ(percent("pct", "%12", "tr"), valid("0.12"));
  // A sign at the wrong end is invalid, not incomplete, because typing more cannot mend it; in
  // English "%12" fails the same way.
  EXPECT_EQ(percent("pct", "12%", "tr"), invalid("wrong_percent_affix"));
}

}  // namespace
}  // namespace number_input
