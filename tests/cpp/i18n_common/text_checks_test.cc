/*
 * Checks the text predicates for bidi controls, paragraph boundaries, number and datetime literals
 * and slot markers, plus the functions that return a normal form or split a datetime. The tables
 * pair a text with the answers expected for it, so texts on which two checks disagree are easy to
 * see.
 */
#include <gtest/gtest.h>

#include <string>

#include "i18n_common/text_checks.h"

namespace {

struct SetCase {
  std::string text;
  bool bidi;
  bool paragraph;
};

TEST(TextChecks, FindBidiControlsAndParagraphBoundaries) {
  // The two sets are independent, and their edges are tested from outside: U+2065 and U+206A lie
  // next to the bidi range, U+2028 and 0x1F next to the paragraph boundaries. U+2028 separates
  // lines, not paragraphs.
  const SetCase cases[] = {
      {"", false, false},
      {"plain text\t\v\f", false, false},
      {"a\u061Cb", true, false},
      {"\u200E", true, false},
      {"x\u200F", true, false},
      {"\u202A\u202B\u202C\u202D\u202E", true, false},
      {"\u2066", true, false},
      {"\u2069!", true, false},
      {"\u200B\u200D\u2065\u206A\u202F\u0600", false, false},  // neighbours of the sets
      {"a\nb", false, true},
      {"a\rb", false, true},
      {"\x1c", false, true},
      {"\x1d", false, true},
      {"\x1e", false, true},
      {"\u0085", false, true},
      {"\u2029", false, true},
      {"\u2028\u0084\u2030\x1f", false, false},
      {"\u200E\n", true, true},
  };
  for (const auto& [text, bidi, paragraph] : cases) {
    EXPECT_EQ(i18n_common::contains_bidi_control(text), bidi) << text;
    EXPECT_EQ(i18n_common::contains_paragraph_boundary(text), paragraph) << text;
  }
}

struct LiteralCase {
  std::string text;
  bool integer;
  bool decimal;
  std::string normal;  // "" when not an exact decimal
};

TEST(TextChecks, ReadWireLiteralsAndNormalForms) {
  // An integer is also a decimal, but "-0" is a decimal only. The normal form drops trailing zeros
  // of the fraction, an empty fraction and the sign of zero: "-10.010" gives "-10.01", "2.0" gives
  // "2", "-0.00" gives "0". Zeros of the integer part stay, so "10" is unchanged, and the 30-digit
  // row rules out a detour through a 64-bit number.
  const LiteralCase cases[] = {
      {"0", true, true, "0"},
      {"-7", true, true, "-7"},
      {"123456789012345678901234567890", true, true, "123456789012345678901234567890"},
      {"10", true, true, "10"},
      {"-0", false, true, "0"},
      {"-0.0", false, true, "0"},
      {"-0.00", false, true, "0"},
      {"0.50", false, true, "0.5"},
      {"1.50", false, true, "1.5"},
      {"2.0", false, true, "2"},
      {"-0.50", false, true, "-0.5"},
      {"-10.010", false, true, "-10.01"},
      {"007", false, false, ""},
      {"00.5", false, false, ""},
      {"01", false, false, ""},
      {"+1", false, false, ""},
      {"-", false, false, ""},
      {"", false, false, ""},
      {"1.0", false, true, "1"},
      {".5", false, false, ""},
      {"5.", false, false, ""},
      {"1.", false, false, ""},
      {"1.2.3", false, false, ""},
      {"1e3", false, false, ""},
      {"1.5e3", false, false, ""},
      {" 1", false, false, ""},
      {"1 ", false, false, ""},
      {"--1", false, false, ""},
      {"1,000", false, false, ""},
      {"\xd9\xa1", false, false, ""},  // an Arabic-Indic digit
  };
  for (const auto& [text, integer, decimal, normal] : cases) {
    EXPECT_EQ(i18n_common::is_int_wire_literal(text), integer) << text;
    EXPECT_EQ(i18n_common::is_decimal_wire_literal(text), decimal) << text;
    EXPECT_EQ(i18n_common::parse_exact_decimal(text).value_or(""), normal) << text;
  }
}

TEST(TextChecks, DateTimeShapeAndSplit) {
  // A time without a zone is refused, yet "1T2+" passes with nothing after the sign, so a pass
  // does not prove a usable date.
  const std::pair<std::string, bool> cases[] = {
      {"2024-01-02T03:04:05Z", true},  {"2024-01-02T03:04:05-05:00", true}, {"2024-01-02T03:04:05+01:00", true},
      {"2024-01-02T03:04:05", false},  {"2024-01-02", false},                {"1T2+", true},
      {"2024-01-02T03:04:05Z\xc3\xa9", false}, {"T", false},                 {"+1T2", false},
      {"xZ", false},
  };
  for (const auto& [text, shaped] : cases) EXPECT_EQ(i18n_common::has_datetime_wire_shape(text), shaped) << text;
  // The split is at the first T; a second one stays in the time part.
  const auto parts = i18n_common::split_datetime_wire_value("2024-01-02T03:04T05");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->first, "2024-01-02");
  EXPECT_EQ(parts->second, "03:04T05");
  EXPECT_FALSE(i18n_common::split_datetime_wire_value("2024-01-02"));
}

TEST(TextChecks, SlotMarkerShape) {
  EXPECT_FALSE(i18n_common::has_slot_marker_shape("__NELVO_SLOT_"));
  // The closing double underscore may share its first underscore with the prefix, so one character
  // more than the refused text above is enough.
  EXPECT_TRUE(i18n_common::has_slot_marker_shape("__NELVO_SLOT__"));
  EXPECT_TRUE(i18n_common::has_slot_marker_shape("__NELVO_SLOT_0123456789abcdef__"));
  EXPECT_FALSE(i18n_common::has_slot_marker_shape("__NELVO_SLOT_x_"));
  EXPECT_FALSE(i18n_common::has_slot_marker_shape("__nelvo_slot_x__"));
  EXPECT_FALSE(i18n_common::has_slot_marker_shape(""));
}

}  // namespace
