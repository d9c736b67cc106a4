/*
 * Checks helpers that answer questions about byte offsets in a text: which line and column an
 * offset has, where a substring next occurs, and where an earlier scan stopped. The line cursor is
 * tested against the index it is built on; the other two helpers stand alone.
 */
#include <gtest/gtest.h>

#include "peg/line_index.h"
#include "peg/stop_memo.h"
#include "peg/substring_finder.h"

namespace {

TEST(LineIndex, LinesBeginAfterLfOnly) {
  // The two-byte character fills offsets 8 and 9, so "z" at offset 10 is in column 3. The text is
  // 12 bytes long, and offset 99 is answered as its end.
  const std::string_view text = "ab\ncd\r\ne\xC3\xA9z\n";
  const peg::LineIndex index(text);
  EXPECT_EQ(std::vector<std::size_t>(index.line_starts().begin(), index.line_starts().end()),
            (std::vector<std::size_t>{0, 3, 7, 12}));
  EXPECT_EQ(index.locate(0), (peg::LineColumn{1, 1}));
  EXPECT_EQ(index.locate(2), (peg::LineColumn{1, 3}));  // the LF itself is on line 1
  EXPECT_EQ(index.locate(5), (peg::LineColumn{2, 3}));  // CR is an ordinary character
  EXPECT_EQ(index.locate(10), (peg::LineColumn{3, 3}));  // columns count characters
  EXPECT_EQ(index.locate(12), (peg::LineColumn{4, 1}));
  EXPECT_EQ(index.locate(99), (peg::LineColumn{4, 1}));
}

TEST(LineIndex, CursorAgreesWithDirectLookups) {
  const std::string_view text = "a\xC3\xA9" "b\ncd\xE2\x82\xAC\n\nxyz";
  const peg::LineIndex index(text);
  peg::LineCursor cursor(index, text);
  // Goes backwards at times, and offset 9 lies inside a three-byte character.
  for (std::size_t offset : {0, 1, 3, 4, 5, 1, 9, 7, 10, 11, 12, 14, 13}) {
    EXPECT_EQ(cursor.locate(offset), index.locate(offset)) << offset;
  }
}

TEST(SubstringFinder, FindsFirstOccurrenceAndRemembers) {
  const std::string_view text = "a-->b-->c";
  peg::SubstringFinder finder(text, "-->");
  EXPECT_EQ(finder.find(0), 1u);
  EXPECT_EQ(finder.find(1), 1u);
  EXPECT_EQ(finder.find(2), 5u);
  EXPECT_EQ(finder.find(3), 5u);
  EXPECT_EQ(finder.find(6), peg::SubstringFinder::npos);
  const std::size_t scanned = finder.scanned();
  EXPECT_EQ(finder.find(7), peg::SubstringFinder::npos);
  EXPECT_EQ(finder.scanned(), scanned);  // known: nothing after 6
  EXPECT_EQ(finder.find(0), 1u);
  EXPECT_EQ(finder.find(99), peg::SubstringFinder::npos);
}

TEST(StopMemo, AnswersForEveryStartInsideAKnownStretch) {
  peg::StopMemo memo;
  memo.remember(4, 10);
  memo.remember(12, 20);
  EXPECT_EQ(memo.find(4), 10u);
  EXPECT_EQ(memo.find(10), 10u);
  EXPECT_EQ(memo.find(11), std::nullopt);
  EXPECT_EQ(memo.find(3), std::nullopt);
  // A second start with the same stop widens the stretch, so 3 is now answered.
  memo.remember(2, 10);
  EXPECT_EQ(memo.find(3), 10u);
  EXPECT_EQ(memo.find(15), 20u);
}

}  // namespace
