// Tokens share their texts: slices of one text, copies of a token, and tokens whose numbers do
// not fit in 32 bits must all read back what they were given and outlive what they came from.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "template_tree/token.h"

namespace template_tree {
namespace {

TEST(TokenText, SlicesShareTheTextAndKeepItAlive) {
  TokenText slice;
  {
    const TokenText source(std::string("<p>{{ name }}</p>"));
    slice = source.slice(6, 4);
    EXPECT_TRUE(slice.same_slice(source.slice(6, 4)));
    EXPECT_EQ(slice.data(), source.data() + 6);
  }
  EXPECT_EQ(slice, "name");
  EXPECT_EQ(slice.slice(1, 100), "ame");  // clamped to the text
  EXPECT_EQ(slice.slice(9), "");
  EXPECT_TRUE(TokenText().empty());
}

TEST(TokenText, ComparesByTextWhateverItsOrigin) {
  const TokenText whole("abcabc");
  EXPECT_EQ(whole.slice(0, 3), whole.slice(3, 3));
  EXPECT_FALSE(whole.slice(0, 3).same_slice(whole.slice(3, 3)));
  EXPECT_EQ(whole.slice(0, 3), TokenText("abc"));
  EXPECT_NE(whole.slice(0, 3), "abd");
}

TEST(Token, IsSmallAndKeepsEveryNumberItIsGiven) {
  static_assert(sizeof(Token) == 32);
  constexpr std::uint64_t kMost = UINT64_MAX;
  const std::uint64_t cases[][4] = {
      {0, 0, 1, 1}, {UINT32_MAX - 1, UINT32_MAX - 1, 7, 3}, {UINT32_MAX, 0, 1, 1},
      {0, 1, UINT32_MAX, 1}, {0, 1, 1, UINT32_MAX}, {kMost, kMost, kMost, kMost}, {1, 2, 0, 0},
  };
  for (const auto& [start, end, line, column] : cases) {
    const Token token("x", start, end, {line, column});
    const Token copy = token;
    Token moved = Token(copy);
    Token assigned;
    assigned = moved;
    for (const Token* each : std::initializer_list<const Token*>{&token, &copy, &moved, &assigned}) {
      EXPECT_EQ(each->start_index(), start);
      EXPECT_EQ(each->end_index(), end);
      EXPECT_EQ(each->line_col(), (LineCol{line, column}));
      EXPECT_EQ(each->content, "x");
      EXPECT_EQ(*each, token);
    }
    EXPECT_NE(token, Token("x", start, end, {line, column == 5 ? 6 : 5}));
    EXPECT_NE(token, Token("y", start, end, {line, column}));
    Token target("old", kMost, 0, {1, 1});
    target = std::move(assigned);
    EXPECT_EQ(target, token);
  }
}

}  // namespace
}  // namespace template_tree
