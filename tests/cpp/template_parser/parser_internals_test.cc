/*
 * Exercises the helpers between the grammar and the finished template: cutting fragment
 * delimiters, taking introduced names out of the names read, moving tokens from a piece of text
 * into its source, and locating tokens by line and column. Names are compared in normal form, so a
 * fullwidth letter equals its plain one, while the tokens that are kept hold their own spelling.
 * Offsets count bytes and columns count characters. The last cases run whole parses at the limit
 * of open tags and on empty text.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tag_vocabulary/fragment_delimiters.h"
#include "tag_vocabulary/name_list.h"
#include "template_parser/conversion.h"
#include "template_parser/read_masks.h"
#include "template_parser/template_assembly.h"
#include "template_parser/template_parser.h"

namespace template_parser {

using tag_vocabulary::join;
using tag_vocabulary::strip_fragment_delimiters;
using template_grammar::parse_error_message;

namespace {

Token token(std::string content, std::uint64_t start = 0, LineCol at = {1, 1}) {
  // The size must be read before the content is moved from. It counts bytes, so a fullwidth letter
  // gives a token three bytes long.
  const std::uint64_t end = start + content.size();
  return Token{std::move(content), start, end, at};
}

// The range is that of the inner text in the untrimmed input: two spaces and `<>` put the `a` at
// 4..5. An empty fragment still gives a result, with an empty range between the delimiters; an
// incomplete delimiter or blank text gives none.
TEST(FragmentDelimiters, FindTheInnerTextAndItsRange) {
  auto fragment = strip_fragment_delimiters("  <>a</>");
  ASSERT_TRUE(fragment);
  EXPECT_EQ(fragment->text, "a");
  EXPECT_EQ(fragment->start, 4u);
  EXPECT_EQ(fragment->end, 5u);
  fragment = strip_fragment_delimiters("<></>");
  ASSERT_TRUE(fragment);
  EXPECT_EQ(fragment->text, "");
  EXPECT_EQ(fragment->start, 2u);
  EXPECT_EQ(fragment->end, 2u);
  fragment = strip_fragment_delimiters("\u00a0<>x</>\n");  // a no-break space is white space too
  ASSERT_TRUE(fragment);
  // The no-break space takes two bytes in UTF-8 and `<>` two more, hence 4.
  EXPECT_EQ(fragment->start, 4u);
  EXPECT_FALSE(strip_fragment_delimiters("<>a"));
  EXPECT_FALSE(strip_fragment_delimiters("   "));
  EXPECT_FALSE(strip_fragment_delimiters("<></"));
}

// The fullwidth x goes together with the plain one, since both have the normal form x. With
// nothing introduced the list comes back equal.
TEST(ExcludeIntroduced, ComparesNormalFormsAndKeepsOrder) {
  const std::vector<Token> used = {token("x"), token("y"), token("\uff58", 4)};
  std::vector<Token> left = exclude_introduced(used, {token("x")});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].content, "y");
  EXPECT_EQ(exclude_introduced(used, {}), used);
}

TEST(ExcludeIntroduced, ManyNamesAreHashedAndCompareInNormalForm) {
  std::vector<Token> introduced;
  // Makes n0 to n11, so `n12` below is not introduced and must stay, while the fullwidth spelling
  // of `n1` must go.
  for (int i = 0; i < 12; ++i) introduced.push_back(token("n" + std::to_string(i)));
  introduced.push_back(token("\uff59"));  // a fullwidth y introduces y
  const std::vector<Token> used = {token("y"), token("n3"), token("z"), token("\uff4e1"), token("n12")};
  std::vector<std::string> left;
  for (const Token& kept : exclude_introduced(used, introduced)) left.emplace_back(kept.content);
  EXPECT_EQ(left, (std::vector<std::string>{"z", "n12"}));
}

// Sharing is checked by identity, not by equality: an equal copy would pass a comparison of items
// but lose the sharing. When a name is taken out, the parts are joined again in order, here a from
// the first and b, c from the second.
TEST(ExcludeIntroduced, SharedListIsGivenBackWhenNothingIsTakenOut) {
  const SharedList<Token> first = std::vector<Token>{token("a"), token("\uff58")};
  const SharedList<Token> second = std::vector<Token>{token("b"), token("c")};
  SharedList<Token> used = first;
  used.append(second);
  ReadMasks masks;
  EXPECT_EQ(exclude_introduced(used, {token("q")}, masks).identity(), used.identity());
  const SharedList<Token> left = exclude_introduced(used, {token("x")}, masks);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].content, "a");
  EXPECT_EQ(left[1].content, "b");
  EXPECT_EQ(left[2].content, "c");
}

// A list's mask is the union of the bits of its names, so a join can be built from its parts'
// masks. The bit is taken from the normal form; otherwise a fullwidth x and a plain x could get
// different bits and a match be missed.
TEST(ReadMasks, AJoinHasTheBitsOfItsPartsInNormalForm) {
  const SharedList<Token> first = std::vector<Token>{token("\uff58")};
  SharedList<Token> joined = first;
  joined.append(std::vector<Token>{token("y")});
  ReadMasks masks;
  EXPECT_EQ(masks.of(first), ReadMasks::bit("x"));
  EXPECT_EQ(masks.of(joined), ReadMasks::bit("x") | ReadMasks::bit("y"));
  EXPECT_EQ(masks.of(SharedList<Token>()), 0u);
}

TEST(ShiftToken, MovesColumnsOnTheFirstLineOnly) {
  const SourceOffsets at{40, 2, 7};
  EXPECT_EQ(shift_token(token("a", 0, {1, 1}), at), (Token{"a", 40, 41, {3, 8}}));
  EXPECT_EQ(shift_token(token("b", 5, {2, 2}), at), (Token{"b", 45, 46, {4, 2}}));
  EXPECT_EQ(shift_token(token("c"), SourceOffsets{}), token("c"));
}

TEST(TokenMaker, LocatesForwardAndBackwardAcrossLines) {
  // The literal is split because a hex escape takes in all hex digits that follow, and `c` and `d`
  // are such digits.
  const std::string text = "ab\n\xc3\xa9" "cd\nef";
  // One maker serves all the calls, in an order that jumps back and forth (8, 5, 6, 1, 3, 9, 0),
  // so a position it keeps from an earlier call must not disturb a later one.
  TokenMaker tokens(text, SourceOffsets{});
  EXPECT_EQ(tokens.make(8, 9).line_col(), (LineCol{3, 1}));
  EXPECT_EQ(tokens.make(5, 6).line_col(), (LineCol{2, 2}));  // after the two-byte é
  EXPECT_EQ(tokens.make(6, 7).line_col(), (LineCol{2, 3}));
  EXPECT_EQ(tokens.make(1, 2).line_col(), (LineCol{1, 2}));
  EXPECT_EQ(tokens.make(3, 5).line_col(), (LineCol{2, 1}));
  EXPECT_EQ(tokens.make(9, 10).line_col(), (LineCol{3, 2}));
  EXPECT_EQ(tokens.make(0, 0).line_col(), (LineCol{1, 1}));
}

TEST(ParseTemplateSource, DeepTreesAreWalkedWithoutRecursion) {
  std::string source;
  // The loop variables x0, x1 and so on are all different and none is read inside, so no level
  // takes a name out of the list. Each level adds its own `y`, and duplicates are kept.
  for (std::size_t i = 0; i < kMaxOpenTags; ++i) source += "<n-for each=\"x" + std::to_string(i) + " in y\">";
  source += "{{ z }}";
  for (std::size_t i = 0; i < kMaxOpenTags; ++i) source += "</n-for>";
  auto parsed = parse_template_source(source, std::nullopt, nullptr);
  ASSERT_TRUE(parsed) << parse_error_message(parsed.error());
  EXPECT_EQ(parsed->used_variables.size(), kMaxOpenTags + 1);  // every `y`, then `z`
}

TEST(ParseTemplateSource, EmptyTextSkipsTheGrammar) {
  auto parsed = parse_template_source("", TemplateLanguage::go, nullptr);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, Template{});
}

// The separator goes between neighbours, so empty names still get theirs and an empty list gives
// an empty string.
TEST(NameList, JoinsAnyListOfNames) {
  EXPECT_EQ(join(std::vector<std::string>{}, ", "), "");
  EXPECT_EQ(join(std::vector<std::string>{"a", "b", "c"}, "', '"), "a', 'b', 'c");
  EXPECT_EQ(join(std::vector<std::string_view>{"", "a", "", "b"}, ", "), "a, , b");
}

}  // namespace
}  // namespace template_parser
