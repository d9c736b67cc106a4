/*
 * Checks how byte offsets in UTF-8 text turn into columns and indentation, and how line endings,
 * fragment wrappers and expression blocks are handled. A TextIndex is built from a text and then
 * asked about offsets; a column or indentation comes back as a number or an error, so the tests
 * call value() for good offsets and expect failure for bad ones. The later tests call free
 * functions that need no index. Offsets count bytes, while columns count characters from zero.
 */
#include "template_formatter/text_layout.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace template_formatter {
namespace {

TEST(LayoutColumn, CountsCharactersFromTheLineStart) {
  const std::string text = "\xC3\xA9x\r\nab\rc\nd";  // "éx", CR LF, "ab", CR, "c", LF, "d"
  // Each pair is a byte offset and its column. The two bytes of é make one column, so x at offset
  // 2 has column 1. A lone CR ends a line too, so c at offset 8 is back at 0, as is offset 4,
  // between CR and LF.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
      {0, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 0}, {7, 2}, {8, 0}, {9, 1}, {10, 0}, {11, 1}};
  for (const auto& [offset, column] : cases) {
    EXPECT_EQ(TextIndex(text).column(offset).value(), column) << "offset " << offset;
  }
  // Offset 1 falls between the two bytes of é, so it has no column and the error carries an empty
  // range there. Offset 12 fails as well: the text has 11 bytes, and its end, 11, is the last
  // offset allowed.
  const auto inside = TextIndex(text).column(1);
  ASSERT_FALSE(inside);
  EXPECT_EQ(testing::describe(inside.error()), "nelvo.format.invariant: layout position is not valid UTF-8 source @1..1");
  EXPECT_FALSE(TextIndex(text).column(12));
  EXPECT_EQ(TextIndex("").column(0).value(), 0u);
}

TEST(LayoutColumn, AByteOrderMarkTakesNoColumn) {
  const std::string text = "\xEF\xBB\xBF<a>\n<b>";
  const TextIndex index(text);
  EXPECT_EQ(index.column(0).value(), 0u);
  EXPECT_EQ(index.column(3).value(), 0u);
  EXPECT_EQ(index.column(6).value(), 3u);
  EXPECT_EQ(index.column(7).value(), 0u);
  EXPECT_EQ(index.column(8).value(), 1u);
  EXPECT_EQ(TextIndex("a\xEF\xBB\xBF").column(4).value(), 2u);  // only at the start of the text
}

TEST(LayoutColumn, LongLinesAcrossIndexBlocks) {
  // Lines longer than the index's blocks, with breaks on both sides of block edges.
  std::string text;
  for (int i = 0; i < 300; ++i) text += i % 97 == 0 ? "\n" : (i % 5 == 0 ? "\xC3\xA9" : "x");
  const TextIndex index(text);
  for (std::uint64_t offset = 0; offset <= text.size(); ++offset) {
    if (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) continue;
    // The search starts one byte before the offset, because a break at the offset still belongs to
    // the line it ends. Offset 0 needs its own case: the text opens with a line feed, which would
    // put the line start at 1, past the offset.
    const std::size_t line_start = text.find_last_of('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t begin = offset == 0 || line_start == std::string::npos ? 0 : line_start + 1;
    std::uint64_t chars = 0;
    for (std::size_t i = begin; i < offset; ++i) chars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    EXPECT_EQ(index.column(offset).value(), chars) << "offset " << offset;
    const std::size_t line_end = std::min(text.find('\n', offset), text.size());
    std::uint64_t rest = 0;
    for (std::size_t i = offset; i < line_end; ++i) rest += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    EXPECT_EQ(index.chars_to_line_end(offset).value(), rest) << "offset " << offset;
  }
}

TEST(LayoutColumn, CountsFromAnAnchorOnTheSameLine) {
  const TextIndex index("<p>ab <b>c\n<i>");
  // Three characters lie between offsets 3 and 6, so 10 + 3 gives 13. The given 10 is used as it
  // is, although the anchor's column in this text is 3.
  EXPECT_EQ(index.column_after(3, 10, 6).value(), 13u);  // the anchor's line: counted from it
  EXPECT_EQ(index.column_after(3, 10, 11).value(), 0u);  // a line break between: the present column
}

TEST(LayoutColumn, IndentationOfALine) {
  const std::string text = "  \t<p>a <b>\n\f x\n<i>\xEF\xBB\xBF";
  const TextIndex index(text);
  EXPECT_EQ(index.indentation(3).value(), 3u);   // at the first item of its line: its column
  EXPECT_EQ(index.indentation(9).value(), 3u);   // further on the line
  EXPECT_EQ(index.indentation(1).value(), 1u);   // counted no further than the offset
  EXPECT_EQ(index.indentation(15).value(), 2u);  // a form feed is white space
  EXPECT_EQ(index.indentation(17).value(), 0u);
  EXPECT_EQ(TextIndex("\xEF\xBB\xBF  <a>").indentation(5).value(), 2u);  // the mark takes no column
  EXPECT_FALSE(TextIndex("\xC3\xA9").indentation(1));
  EXPECT_TRUE(index.on_one_line(3, 9));
  EXPECT_FALSE(index.on_one_line(9, 15));
  EXPECT_FALSE(index.on_one_line(9, 3));
}

TEST(DetectLineEnding, TheFirstBreakDecides) {
  EXPECT_EQ(detect_line_ending("a\r\nb\nc"), "\r\n");
  EXPECT_EQ(detect_line_ending("a\rb\r\n"), "\r");
  EXPECT_EQ(detect_line_ending("a\r"), "\r");
  EXPECT_EQ(detect_line_ending("a\nb\r\n"), "\n");
  EXPECT_EQ(detect_line_ending("abc"), "\n");
  EXPECT_TRUE(contains_line_break("a\rb"));
  EXPECT_FALSE(contains_line_break("a\tb"));
}

TEST(NormalizeNewlines, TurnsEveryBreakIntoLineFeed) {
  EXPECT_EQ(normalize_newlines("a\r\nb\rc\nd\r").text(), "a\nb\nc\nd\n");
  const std::string plain = "a\nb";
  EXPECT_EQ(normalize_newlines(plain).text().data(), plain.data());  // borrowed, not copied
}

struct FragmentCase {
  std::string value;
  std::string text;
  std::uint64_t offset;
  bool wrapped;
};

TEST(FindTemplateFragment, UnwrapsOnlyAWholeFragment) {
  const std::vector<FragmentCase> cases = {
      {" <></>", "", 3, true},
      {"\n  <><b>x</b></>\t", "<b>x</b>", 5, true},
      {"   ", "   ", 0, false},
      {"<>x", "<>x", 0, false},
      {"<b></b></>", "<b></b></>", 0, false},
      {"</>", "</>", 0, false},
      {"", "", 0, false},
  };
  for (const FragmentCase& c : cases) {
    const TemplateFragment fragment = find_template_fragment(c.value);
    EXPECT_EQ(fragment.text, c.text) << c.value;
    EXPECT_EQ(fragment.offset, c.offset) << c.value;
    EXPECT_EQ(fragment.wrapped, c.wrapped) << c.value;
    // The fragment must be the exact slice of the value at its offset, so adding the offset maps a
    // position back. In the second case 3 bytes of white space and the 2 of the opening tag give
    // 5.
    EXPECT_EQ(c.value.substr(fragment.offset, fragment.text.size()), fragment.text);
  }
}

TEST(RenderExpressionBlock, OneLineOrIndentedBlock) {
  EXPECT_EQ(render_expression_block(" title\u00a0", 2, "\n", false), "{{ title }}");
  EXPECT_EQ(render_expression_block("title", 2, "\r\n", true), "{{\r\n    title\r\n  }}");
  // The line breaks force a block though the flag is false. Each line gets 4 + 2 = 6 spaces on top
  // of its own, so the argument line ends up at 8, and the closing braces stay at 4.
  EXPECT_EQ(render_expression_block("call(\n  a,\n)", 4, "\n", false), "{{\n      call(\n        a,\n      )\n    }}");
  // A final line feed adds no empty line; an empty line inside stays, as the indentation alone.
  EXPECT_EQ(render_expression_block("f(\r\n\r\n  a)\n", 0, "\r\n", false), "{{\r\n  f(\r\n  \r\n    a)\r\n}}");
}

}  // namespace
}  // namespace template_formatter
