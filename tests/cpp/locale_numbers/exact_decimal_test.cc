/*
 * Checks a decimal number kept as digits at positions, where 0 is the units digit and -1 the
 * tenths, together with a sign and a range of shown positions. Most tests read a text, change the
 * value by a shift, a rounding or a new shown range, and compare the text written back, so leading
 * and trailing zeros count as part of the result. The rest check which texts are refused and what
 * happens at the ends of the position range, 32767 and -32768.
 */
#include "locale_numbers/exact_decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using locale_numbers::DecimalSign;
using locale_numbers::ExactDecimal;
using locale_numbers::ExactDecimalError;
using locale_numbers::read_exact_decimal;
using locale_numbers::write_decimal_text;

// Records a failure for text that does not parse and goes on with a default value, since ASSERT
// cannot be used in a function that returns one.
ExactDecimal read(const std::string& text) {
  auto value = read_exact_decimal(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(ExactDecimal());
}

// The units position is shown even when nothing was written there, and an exponent moves it too:
// ".5e3" takes the zero from position 0 to 3 and the 5 from -1 to 2, and the empty positions below
// are filled, giving "0500".
TEST(ExactDecimal, ReadsWrittenPositionsAndDisplaysThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "0"},           {"-0", "-0"},          {"+5", "+5"},          {"007", "007"},
      {"1234.50", "1234.50"}, {".5", "0.5"},       {"-.05", "-0.05"},     {"0.000", "0.000"},
      // An exponent moves the written positions, integer zeros included.
      {"1e3", "1000"},      {"1E3", "1000"},       {"1.5e3", "1500"},     {"1.50e1", "15.0"},
      {"5e-3", "0.005"},    {"0e5", "000000"},     {"12e-1", "1.2"},      {"-1.5e-2", "-0.015"},
      {"100e-2", "1.00"},   {"0.5e1", "05"},        {".5e3", "0500"},       {"1e0", "1"},
      {"1e-0", "1"},        {"+0.0", "+0.0"},      {"0012.3400", "0012.3400"},
  };
  for (const auto& [text, display] : cases) EXPECT_EQ(write_decimal_text(read(text)), display) << text;
}

TEST(ExactDecimal, RefusesTextOutsideTheSyntax) {
  for (const char* text : {"", "-", "+", ".", "1.", "-1.", "1..2", "1.2.3", "e5", ".e5", "1.e5", "1e", "1e-",
                           "1e+5", "1e5.0", "1e--5", "--1", "+-1", " 1", "1 ", "1,000", "abc", "0x10", "١",
                           "1e5e5", "1ee5", "NaN", "Infinity"}) {
    auto value = read_exact_decimal(text);
    ASSERT_FALSE(value) << text;
    EXPECT_EQ(value.error(), ExactDecimalError::syntax) << text;
  }
  EXPECT_EQ(locale_numbers::error_text(ExactDecimalError::syntax), "Failed to parse the input string");
  EXPECT_EQ(locale_numbers::error_text(ExactDecimalError::limit), "Magnitude or number of digits exceeded");
}

TEST(ExactDecimal, PositionsStopAtTheSigned16BitRange) {
  const std::string max_integer(32768, '9');  // positions 32767 down to 0
  EXPECT_EQ(read(max_integer).highest_shown(), 32767);
  const std::string max_fraction = "0." + std::string(32767, '0') + "1";  // down to -32768
  EXPECT_EQ(read(max_fraction).lowest_shown(), -32768);
  EXPECT_EQ(read(max_fraction).digit_at(-32768), 1);
  EXPECT_EQ(read("1e32767").highest_shown(), 32767);
  EXPECT_EQ(read("1e-32768").lowest_shown(), -32768);
  EXPECT_EQ(read("1e-32768").digit_at(-32768), 1);
  // The limit applies to written positions, not to the value: "0." with 32769 zeros is refused
  // although it is zero. In "10e32767" the 1 stands at 1 + 32767 = 32768, one too high. An
  // exponent too long for 32 bits is still a limit error, not a syntax error.
  for (const std::string& text :
       {std::string(32769, '1'), "0." + std::string(32769, '0'), std::string(40000, '7'), std::string("1e32768"),
        std::string("1e-32769"), std::string("10e32767"), std::string("0.1e-32768"), std::string("1e99999999999"),
        max_integer + "e1", max_fraction + "e-1"}) {
    auto value = read_exact_decimal(text);
    ASSERT_FALSE(value) << text.size();
    EXPECT_EQ(value.error(), ExactDecimalError::limit) << text.substr(0, 20);
  }
}

// A shift by k adds k to each position, the shown ends included: "0.250" covers 0 to -3, so a
// shift by 2 covers 2 to -1 and reads "025.0".
TEST(ExactDecimal, ShiftMovesDigitsAndTheShownRange) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"5", 2, "500"},        {"12.5", 2, "1250"},   {"0.250", 2, "025.0"},   {"0.001", 2, "000.1"},
      {"12.5", -2, "0.125"},  {"100", -2, "1.00"},   {"0", -2, "0.00"},      {"-5", -2, "-0.05"},
      {"-0", -2, "-0.00"},    {"007", -1, "00.7"},   {"1.5", 0, "1.5"},      {"0.05", 1, "00.5"},
  };
  for (const auto& [text, k, display] : cases) {
    ExactDecimal value = read(text);
    EXPECT_TRUE(value.shift(k)) << text;
    EXPECT_EQ(write_decimal_text(value), display) << text << " " << k;
  }
}

TEST(ExactDecimal, ShiftPastTheEdgeBecomesZeroAndKeepsTheSign) {
  ExactDecimal up = read("-1e32765");
  EXPECT_TRUE(up.shift(2));
  EXPECT_EQ(up.highest_shown(), 32767);
  // A failed shift does not leave the value as it was: the digits are gone and only the sign
  // stays.
  EXPECT_FALSE(up.shift(1));
  EXPECT_TRUE(up.is_zero());
  EXPECT_EQ(write_decimal_text(up), "-0");
  ExactDecimal down = read("1e-32766");
  EXPECT_TRUE(down.shift(-2));
  EXPECT_EQ(down.lowest_shown(), -32768);
  EXPECT_FALSE(down.shift(-1));
  EXPECT_EQ(write_decimal_text(down), "0");
  ExactDecimal zero = read("0");
  // Zero is refused as well, because its shown position 0 would move out of range.
  EXPECT_FALSE(zero.shift(40000));
  EXPECT_FALSE(zero.shift(-40000));
  ExactDecimal far = read("5");
  EXPECT_FALSE(far.shift(INT32_MAX));
  // INT32_MIN has no positive counterpart in 32 bits, so a shift must not simply negate its count.
  EXPECT_FALSE(read("5").shift(INT32_MIN));
  EXPECT_EQ(read("5").digit_at(INT32_MIN), 0);
  EXPECT_EQ(read("5").digit_at(INT32_MAX), 0);
}

// The position is that of the last digit kept, and the first digit dropped alone decides: "0.4999"
// at 0 gives "0", while "950" at 2 carries into a new position and gives "1000". "1.005" gives
// "1.01", which a binary double would miss, as it holds slightly less than 1.005.
TEST(ExactDecimal, RoundsHalfAwayFromZero) {
  const std::tuple<const char*, int, const char*> cases[] = {
      {"1.005", -2, "1.01"},  {"-1.005", -2, "-1.01"}, {"2.344", -2, "2.34"},   {"0.5", 0, "1"},
      {"9.999", -2, "10.00"}, {"2", -2, "2.00"},       {"-0.004", -2, "-0.00"}, {"-0.005", -2, "-0.01"},
      {"1234.5", 0, "1235"},  {"0.4999", 0, "0"},      {"1.25", -1, "1.3"},     {"-1.25", -1, "-1.3"},
      {"1.2349", -3, "1.235"}, {"1.0", -3, "1.000"},   {"1.23456", -2, "1.23"}, {"949", 2, "900"},
      {"950", 2, "1000"},     {"007.5", 0, "008"},     {"0.0", 0, "0"},
  };
  for (const auto& [text, position, display] : cases) {
    ExactDecimal value = read(text);
    EXPECT_TRUE(value.round_half_away_from_zero(position)) << text;
    EXPECT_EQ(write_decimal_text(value), display) << text << " at " << position;
  }
  // Rounding up would carry into position 32768. Unlike a failed shift, a refused rounding keeps
  // the digits.
  ExactDecimal edge = read(std::string(32768, '9') + ".5");
  EXPECT_FALSE(edge.round_half_away_from_zero(0));
  EXPECT_EQ(edge.digit_at(-1), 5);  // unchanged
}

TEST(ExactDecimal, ShownRangeNeverHidesDigits) {
  ExactDecimal value = read("0012.50");
  value.set_shown_range(0, 0);
  EXPECT_EQ(write_decimal_text(value), "12.5");
  value.set_shown_range(4, -3);
  EXPECT_EQ(write_decimal_text(value), "00012.500");
  ExactDecimal small = read("0.250");
  // The ends are given the wrong way round here, highest below lowest; the nonzero digits and the
  // units zero still show.
  small.set_shown_range(-5, 3);
  EXPECT_EQ(write_decimal_text(small), "0.25");
  EXPECT_EQ(read("-0").sign(), DecimalSign::negative);
}

}  // namespace
