#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <cstdint>
#include <span>

#include "unicode/properties.h"
#include "unicode/xid_tables.h"

namespace {

void expect_sorted_and_apart(std::span<const unicode::xid::CodePointRange> ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << i;
    if (i > 0) {
      EXPECT_LT(ranges[i - 1].last + 1, ranges[i].first) << i;  // merged where adjacent
    }
  }
  EXPECT_LE(ranges.back().last, U'\U0010FFFF');
}

TEST(IdentifierTables, AreSortedDisjointRanges) {
  expect_sorted_and_apart(unicode::xid::kStart);
  expect_sorted_and_apart(unicode::xid::kContinue);
}

// A character never loses an identifier property in a later Unicode version, so every one that
// ICU's older data gives it still has it; XID_Start implies XID_Continue.
TEST(IdentifierTables, KeepEveryIdentifierCharacterOfIcu) {
  for (char32_t cp = 0; cp <= U'\U0010FFFF'; ++cp) {
    const auto shown = static_cast<std::uint32_t>(cp);
    if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_XID_START)) {
      EXPECT_TRUE(unicode::is_xid_start(cp)) << shown;
    }
    if (u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_XID_CONTINUE)) {
      EXPECT_TRUE(unicode::is_xid_continue(cp)) << shown;
    }
    if (unicode::is_xid_start(cp)) {
      EXPECT_TRUE(unicode::is_xid_continue(cp)) << shown;
    }
  }
}

struct IdentifierCase {
  char32_t code_point;
  bool start;
  bool continues;
};

class IdentifierCharacters : public testing::TestWithParam<IdentifierCase> {};

TEST_P(IdentifierCharacters, FollowUnicode17) {
  EXPECT_EQ(unicode::is_xid_start(GetParam().code_point), GetParam().start);
  EXPECT_EQ(unicode::is_xid_continue(GetParam().code_point), GetParam().continues);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdentifierCharacters,
    testing::Values(IdentifierCase{U'a', true, true}, IdentifierCase{U'Z', true, true},
                    IdentifierCase{U'_', false, true}, IdentifierCase{U'0', false, true},
                    IdentifierCase{U'$', false, false}, IdentifierCase{U' ', false, false},
                    IdentifierCase{U'\u00B7', false, true},      // MIDDLE DOT continues only
                    IdentifierCase{U'\u037A', false, false},     // GREEK YPOGEGRAMMENI: NFKC is no identifier
                    IdentifierCase{U'\U0001E5D0', true, true},   // OL ONAL LETTER O, Unicode 16
                    IdentifierCase{U'\U0001E5F1', false, true},  // OL ONAL DIGIT ZERO, Unicode 16
                    IdentifierCase{U'\U00011B60', false, true},  // SHARADA VOWEL SIGN OE, Unicode 17
                    IdentifierCase{U'\U0001E6C0', true, true},   // TAI YO LETTER LOW KO, Unicode 17
                    IdentifierCase{U'\U0010FFFF', false, false}, IdentifierCase{U'\U000E0100', false, true}));

}  // namespace
