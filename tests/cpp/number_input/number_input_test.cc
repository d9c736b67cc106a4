/*
 * Checks how typed numbers and percentages become exact decimal text or a refusal with one reason.
 * Most cases run through outcome(), which turns a result into a single string, so a table row
 * needs just an input and an expected text. The parser data is built by hand from english() and
 * changed per test, which keeps the expectations independent of ICU's locale data. Plain numbers
 * come first, then scientific notation and its exponent limits, then percentages, and last the
 * JSON form of a result.
 */
#include "number_input/number_input.h"

#include <gtest/gtest.h>

#include <string>

#include "unicode/utf8.h"

namespace number_input {
namespace {

using format_registry::NumberNotation;
using locale_numbers::NumberParserData;
using format_registry::PercentAffix;
using locale_numbers::PercentParserData;

// Returned by value, so a test can change one field of its copy without touching the others.
// Suffix signs are not set here; the tests that need one add it.
NumberParserData english() {
  return NumberParserData{.decimal = ".",
                          .grouping = ",",
                          .minus_prefix = "-",
                          .plus_prefix = "+",
                          .numbering_system = "latn",
                          .digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
                          .primary_group = 3,
                          .secondary_group = 3};
}

// "valid 123" or the reason word: one string to compare per case.
std::string outcome(const NumberParseResult& result) {
  if (result.state == ParseState::valid) return "valid " + result.value.value_or("<none>");
  const std::string_view state = parse_state_text(result.state);
  // A refused result must hold an error, since it is dereferenced unchecked. The reason's enum
  // value is the index into kNumberParseReasons, so the enum and that table must keep the same
  // order.
  return std::string(state) + " " + std::string(kNumberParseReasons[static_cast<std::size_t>(*result.error)].word);
}

struct Case {
  std::string text;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter. Without it
// a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << ::testing::PrintToString(c.text); }

class EnglishNumbers : public ::testing::TestWithParam<Case> {};

TEST_P(EnglishNumbers, Parse) { EXPECT_EQ(outcome(parse_localized_number(english(), GetParam().text)), GetParam().expected); }

// Incomplete means that more typing could still help: "1,23" lacks one digit, while "1,2345"
// already has one too many. Where several faults meet, the rows fix which is reported: a trailing
// separator wins over an empty group ("1,,234,"), a second decimal separator over a foreign
// character ("1.2x.3"), and a foreign character over a bad group ("1,2a4"). Zeros are kept as
// typed, as in "007" and "1.50", but a plus is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnglishNumbers,
    ::testing::Values(Case{"1,234,567.89", "valid 1234567.89"}, Case{"1234567", "valid 1234567"},
                      Case{"007", "valid 007"}, Case{"1.50", "valid 1.50"}, Case{"-0", "valid -0"},
                      Case{"+5", "valid 5"}, Case{"", "incomplete empty"}, Case{" 1", "invalid whitespace"},
                      Case{"1\u00a0", "invalid whitespace"}, Case{"   ", "invalid whitespace"},
                      Case{"1 000", "invalid foreign_or_invalid_digit"}, Case{"-", "incomplete sign_without_digits"},
                      Case{"+", "incomplete sign_without_digits"}, Case{"1.2.3", "invalid multiple_decimal_separators"},
                      Case{"1.", "incomplete missing_fraction_digits"}, Case{".5", "incomplete missing_integer_digits"},
                      Case{"-.5", "incomplete missing_integer_digits"}, Case{"1,234,", "incomplete unfinished_group"},
                      Case{"1,23", "incomplete unfinished_group"}, Case{"1,2345", "invalid wrong_primary_group"},
                      Case{"1234,567", "invalid wrong_leading_group"}, Case{"1,2,345", "invalid wrong_secondary_group"},
                      Case{",123", "invalid empty_group"}, Case{"1,,234", "invalid empty_group"},
                      Case{"1,,234,", "incomplete unfinished_group"}, Case{"1.2,3", "invalid grouping_in_fraction"},
                      Case{"12a", "invalid foreign_or_invalid_digit"}, Case{"1e5", "invalid foreign_or_invalid_digit"},
                      Case{"\u0661", "invalid foreign_or_invalid_digit"}, Case{"--1", "invalid foreign_or_invalid_digit"},
                      Case{"1.2x.3", "invalid multiple_decimal_separators"},
                      Case{"1,2a4", "invalid foreign_or_invalid_digit"}));

TEST(LocalizedNumber, IndianGroupingSizes) {
  NumberParserData data = english();
  // The last group still has three digits and the groups before it two, with one or two in the
  // leading group. So "12,34,567" fits, the 234 in "1,234,567" is too long for a middle group, and
  // the 123 in "123,456" is too long to lead.
  data.secondary_group = 2;
  EXPECT_EQ(outcome(parse_localized_number(data, "12,34,567")), "valid 1234567");
  EXPECT_EQ(outcome(parse_localized_number(data, "1,234,567")), "invalid wrong_secondary_group");
  EXPECT_EQ(outcome(parse_localized_number(data, "123,456")), "invalid wrong_leading_group");
  EXPECT_EQ(outcome(parse_localized_number(data, "1,23,456")), "valid 123456");
}

TEST(LocalizedNumber, ALocaleThatDoesNotGroup) {
  NumberParserData data = english();
  // Zero turns grouping off. A separator at the very end is still reported as unfinished, ahead of
  // the rule that grouping is not allowed.
  data.primary_group = 0;
  EXPECT_EQ(outcome(parse_localized_number(data, "1234")), "valid 1234");
  EXPECT_EQ(outcome(parse_localized_number(data, "1,234")), "invalid grouping_not_allowed");
  EXPECT_EQ(outcome(parse_localized_number(data, "1,234,")), "incomplete unfinished_group");
}

TEST(LocalizedNumber, MinusSignAffixAndTheAsciiFallback) {
  NumberParserData data = english();
  // The ASCII hyphen stays accepted beside the locale's own minus, for keyboards that lack U+2212.
  data.minus_prefix = "\u2212";
  EXPECT_EQ(outcome(parse_localized_number(data, "\u22125")), "valid -5");
  EXPECT_EQ(outcome(parse_localized_number(data, "-5")), "valid -5");
  EXPECT_EQ(outcome(parse_localized_number(data, "\u2212")), "incomplete sign_without_digits");
}

TEST(LocalizedNumber, AffixesAreComparedWithTheirDirectionMarks) {
  NumberParserData data = english();
  data.minus_prefix = "\u200e-";
  data.plus_prefix = "\u200e+";
  EXPECT_EQ(outcome(parse_localized_number(data, "\u200e-5")), "valid -5");
  EXPECT_EQ(outcome(parse_localized_number(data, "\u200e+5")), "valid 5");
  EXPECT_EQ(outcome(parse_localized_number(data, "-5")), "valid -5");
  EXPECT_EQ(outcome(parse_localized_number(data, "\u200e5")), "invalid foreign_or_invalid_digit");
}

TEST(LocalizedNumber, SuffixSigns) {
  NumberParserData data = english();
  data.minus_prefix = "";
  // With the sign after the number, a leading ASCII hyphen still works, and a lone "-" counts as a
  // sign waiting for digits.
  data.minus_suffix = "-";
  EXPECT_EQ(outcome(parse_localized_number(data, "5-")), "valid -5");
  EXPECT_EQ(outcome(parse_localized_number(data, "-5")), "valid -5");
  EXPECT_EQ(outcome(parse_localized_number(data, "-")), "incomplete sign_without_digits");
}

TEST(LocalizedNumber, OnlyTheLocalesDigitsAreDigits) {
  NumberParserData data = english();
  data.numbering_system = "arab";
  data.decimal = "\u066b";
  data.grouping = "\u066c";
  for (int i = 0; i < 10; ++i) {
    // append_utf8 adds to the string, so the Latin digit has to be cleared first; otherwise each
    // entry would hold two characters.
    data.digits[static_cast<std::size_t>(i)].clear();
    unicode::append_utf8(data.digits[static_cast<std::size_t>(i)], static_cast<char32_t>(0x0660 + i));
  }
  EXPECT_EQ(outcome(parse_localized_number(data, "12")), "invalid foreign_or_invalid_digit");
  EXPECT_EQ(outcome(parse_localized_number(data, "\u0661\u0662")), "valid 12");
  EXPECT_EQ(outcome(parse_localized_number(data, "\u0661\u066c\u0662\u0663\u0664\u066b\u0665")), "valid 1234.5");
  // The "e" stays ASCII but the exponent's digits must be the locale's: U+0661 e U+0662 is 1e2, so
  // 100, while an ASCII 2 in the same place is refused.
  EXPECT_EQ(outcome(parse_number_input(data, NumberNotation::decimal_or_scientific, "\u0661e\u0662")), "valid 100");
  EXPECT_EQ(outcome(parse_number_input(data, NumberNotation::decimal_or_scientific, "\u0661e2")),
            "invalid foreign_or_invalid_exponent_digit");
}

TEST(LocalizedNumber, DigitsBeyondTheExactDecimalRange) {
  // The limit is on decimal positions. An integer may have 32768 digits, positions 0 to 32767, and
  // the last check shows that this widest one still passes.
  EXPECT_EQ(outcome(parse_localized_number(english(), std::string(40000, '7'))), "invalid number_out_of_range");
  EXPECT_EQ(outcome(parse_localized_number(english(), "0." + std::string(40000, '7'))), "invalid number_out_of_range");
  const std::string widest(32768, '9');
  EXPECT_EQ(outcome(parse_localized_number(english(), widest)), "valid " + widest);
}

class ScientificNumbers : public ::testing::TestWithParam<Case> {};

TEST_P(ScientificNumbers, Parse) {
  EXPECT_EQ(outcome(parse_number_input(english(), NumberNotation::decimal_or_scientific, GetParam().text)),
            GetParam().expected);
}

// The exponent moves the decimal point through the typed digits and trims nothing: "0.5e1" gives
// "05", "1.50e1" gives "15.0" and "0e3" gives "0000". A second "e" is reported before any other
// fault, even in "xe5e". "10e32767" would need 32769 digits and is refused, but a zero that grows
// too wide, "00e32767", shrinks to "0".
INSTANTIATE_TEST_SUITE_P(
    Cases, ScientificNumbers,
    ::testing::Values(Case{"1e5", "valid 100000"}, Case{"1E-2", "valid 0.01"}, Case{"1.5e3", "valid 1500"},
                      Case{"1.50e1", "valid 15.0"}, Case{"5e-3", "valid 0.005"}, Case{"1.5E-3", "valid 0.0015"},
                      Case{"12e-3", "valid 0.012"}, Case{"0.5e1", "valid 05"}, Case{"0e3", "valid 0000"},
                      Case{"0e5", "valid 000000"}, Case{"-2e+2", "valid -200"}, Case{"1,234e1", "valid 12340"},
                      Case{"12", "valid 12"}, Case{"1e0007", "valid 10000000"}, Case{"1e", "incomplete missing_exponent_digits"},
                      Case{"1e-", "incomplete missing_exponent_digits"}, Case{"1e+", "incomplete missing_exponent_digits"},
                      Case{"1e5e", "invalid multiple_exponents"}, Case{"1e5E3", "invalid multiple_exponents"},
                      Case{"xe5e", "invalid multiple_exponents"}, Case{"1e99999", "invalid exponent_out_of_range"},
                      Case{"1e-32768", "invalid exponent_out_of_range"}, Case{"1e1,0", "invalid foreign_or_invalid_exponent_digit"},
                      Case{"1ex", "invalid foreign_or_invalid_exponent_digit"},
                      Case{"1e 5", "invalid foreign_or_invalid_exponent_digit"}, Case{"e5", "incomplete empty"},
                      Case{"1,2e5", "incomplete unfinished_group"}, Case{"-e5", "incomplete sign_without_digits"},
                      Case{"10e32767", "invalid number_out_of_range"}, Case{"1.55e-32767", "invalid number_out_of_range"},
                      Case{"1e-32767", "valid 0." + std::string(32766, '0') + "1"},
                      Case{"0e32767", "valid " + std::string(32768, '0')}, Case{"00e32767", "valid 0"}));

TEST(ScientificNumbers, TheWidestExponent) {
  const NumberParseResult result = parse_number_input(english(), NumberNotation::decimal_or_scientific, "1e32767");
  ASSERT_EQ(result.state, ParseState::valid);
  EXPECT_EQ(*result.value, "1" + std::string(32767, '0'));
  // The same parser under decimal notation treats "e" as just another foreign character.
  EXPECT_EQ(outcome(parse_number_input(english(), NumberNotation::decimal, "1e5")), "invalid foreign_or_invalid_digit");
}

// The range is symmetric, so -32768 is refused although sixteen bits could hold it. Leading zeros
// don't count towards the size, and a hundred nines must give no value, not a wrapped one.
TEST(ExponentDigits, SignedSixteenBitMagnitudes) {
  EXPECT_EQ(parse_exponent_digits("32767"), 32767);
  EXPECT_EQ(parse_exponent_digits("-32767"), -32767);
  EXPECT_EQ(parse_exponent_digits("+0000000000000000000012"), 12);
  EXPECT_EQ(parse_exponent_digits("32768"), std::nullopt);
  EXPECT_EQ(parse_exponent_digits("-32768"), std::nullopt);
  EXPECT_EQ(parse_exponent_digits(""), std::nullopt);
  EXPECT_EQ(parse_exponent_digits("-"), std::nullopt);
  EXPECT_EQ(parse_exponent_digits("1a"), std::nullopt);
  EXPECT_EQ(parse_exponent_digits(std::string(100, '9')), std::nullopt);
}

// Each row says whether the value is negative, then gives the text before and after the number.
PercentParserData english_percent() {
  return PercentParserData{.numbers = english(),
                           .patterns = {{{true, "-", "%"}, {false, "+", "%"}, {false, "", "%"}}}};
}

class RequiredPercent : public ::testing::TestWithParam<Case> {};

TEST_P(RequiredPercent, Parse) {
  EXPECT_EQ(outcome(parse_percent_input(english_percent(), PercentAffix::required, GetParam().text)),
            GetParam().expected);
}

// A percentage is divided by 100 by moving the point two places, so "12.5%" gives 0.125 and "100%"
// keeps its zeros as 1.00. The marks U+200E, U+200F and U+061C are ignored around the number and
// signs, but embedding and isolate controls such as U+202B and U+2066 are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredPercent,
    ::testing::Values(Case{"12.5%", "valid 0.125"}, Case{"-12.5%", "valid -0.125"}, Case{"+5%", "valid 0.05"},
                      Case{"100%", "valid 1.00"}, Case{"0%", "valid 0.00"}, Case{"-0%", "valid -0.00"},
                      Case{"-12%", "valid -0.12"}, Case{"--5%", "valid -0.05"}, Case{"1,234%", "valid 12.34"},
                      Case{"5", "incomplete missing_percent_affix"}, Case{"%5", "invalid wrong_percent_affix"},
                      Case{"5\u066a", "invalid wrong_percent_affix"}, Case{"%", "incomplete empty"},
                      Case{"12 %", "invalid whitespace"}, Case{"1\u202b2%", "invalid bidi_control"},
                      Case{"\u20665%", "invalid bidi_control"}, Case{"\u200e5%\u200f", "valid 0.05"},
                      Case{"\u200f-5\u061c%", "valid -0.05"}, Case{"-%", "incomplete empty"},
                      Case{"1,2%", "incomplete unfinished_group"}));

// Without an affix the text is read as a plain number, then divided by 100. Here "%" is a foreign
// character, and so is a direction mark that the required form would ignore.
TEST(OmittedPercent, ABareNumber) {
  EXPECT_EQ(outcome(parse_percent_input(english_percent(), PercentAffix::omit, "12.5")), "valid 0.125");
  EXPECT_EQ(outcome(parse_percent_input(english_percent(), PercentAffix::omit, "-5")), "valid -0.05");
  EXPECT_EQ(outcome(parse_percent_input(english_percent(), PercentAffix::omit, "12.5%")),
            "invalid foreign_or_invalid_digit");
  EXPECT_EQ(outcome(parse_percent_input(english_percent(), PercentAffix::omit, "\u200e5")),
            "invalid foreign_or_invalid_digit");
}

TEST(CheckPercentRange, TheLowestPositionBound) {
  // Plain numbers may reach this position, as 1e-32767 does above, but a percentage may not. A
  // zero with as many fraction digits is not refused and comes back as "0", and a result already
  // refused passes through with its reason.
  const std::string lowest = "0." + std::string(32766, '0') + "1";  // lowest position -32767
  EXPECT_EQ(outcome(check_percent_range(NumberParseResult::valid(lowest), false)), "invalid number_out_of_range");
  EXPECT_EQ(outcome(check_percent_range(NumberParseResult::valid("0." + std::string(32767, '0')), false)), "valid 0");
  EXPECT_EQ(outcome(check_percent_range(NumberParseResult::refused(NumberParseReason::empty), true)), "incomplete empty");
}

// Both "value" and "error" are written in each case, with null for the one that doesn't apply. The
// value is a JSON string, so a reader does not round its digits to a double.
TEST(WriteNumberParseResult, CompactWithNulls) {
  EXPECT_EQ(write_number_parse_result(NumberParseResult::valid("1234567.89")),
            R"({"state":"valid","value":"1234567.89","error":null})");
  EXPECT_EQ(write_number_parse_result(NumberParseResult::refused(NumberParseReason::unfinished_group)),
            R"({"state":"incomplete","value":null,"error":"unfinished_group"})");
  EXPECT_EQ(write_number_parse_result(NumberParseResult::refused(NumberParseReason::bidi_control)),
            R"({"state":"invalid","value":null,"error":"bidi_control"})");
}

}  // namespace
}  // namespace number_input
