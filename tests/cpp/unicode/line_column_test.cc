#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unicode/line_column.h"

namespace {

struct Case {
  std::string text;
  std::size_t offset;
  unicode::LineColumn expected;
};

TEST(LineColumn, CountsLineFeedsAndCharacters) {
  const Case cases[] = {
      {"", 0, {1, 1}},
      {"", 5, {1, 1}},
      {"abc", 0, {1, 1}},
      {"a\nbc", 3, {2, 2}},
      {"a\nbc", 2, {2, 1}},
      {"a\nbc", 1, {1, 2}},
      {"x\r\ny", 3, {2, 1}},  // the LF ends the line
      {"x\r\ny", 2, {1, 3}},  // the CR is a character of line 1
      {"x\ry", 2, {1, 3}},
      {"\xc3\xa9z", 2, {1, 2}},
      {"\xe2\x82\xac\xf0\x9f\x98\x80z", 7, {1, 3}},
      {"a\n\n\xc3\xa9\xc3\xa9!", 7, {3, 3}},
      {"a\nbc", 99, {2, 3}},  // past the end: the end of the text
  };
  for (const auto& [text, offset, expected] : cases) {
    EXPECT_EQ(unicode::line_column_at(text, offset), expected) << text << " @" << offset;
    EXPECT_EQ(unicode::LineIndex(text).at(offset), expected) << text << " @" << offset;
  }
}

TEST(LineColumn, IndexAgreesWithTheScanAtEveryOffset) {
  const std::string text = "\n\nab\r\n\xc3\xa9\xe2\x82\xac\n\xf0\x9f\x98\x80 z\n";
  unicode::LineIndex index(text);
  for (std::size_t offset = 0; offset <= text.size() + 2; ++offset) {
    EXPECT_EQ(index.at(offset), unicode::line_column_at(text, offset)) << offset;
  }
}

// The index gathers line starts and block counts only as far as it is asked: lookups that go
// back, jump ahead, or fall on lines longer than a block agree with the scan in any order.
TEST(LineColumn, IndexAgreesWithTheScanInAnyOrder) {
  std::string text = "ab\n";
  for (int i = 0; i < 3000; ++i) text += "\xc3\xa9x\xe2\x82\xac";  // one line of 18000 bytes
  text += "\n\ncd\n";
  for (int i = 0; i < 2048; ++i) text += "yz";  // a last line of exactly one block
  const std::size_t size = text.size();
  for (const auto& offsets : {std::vector<std::size_t>{size + 5, 0, 9000, 3, 4099, 18004, 18003, size, 12289},
                              std::vector<std::size_t>{12288, 4096, 8195, 18006, 17000, 1, size - 4096, size}}) {
    unicode::LineIndex index(text);
    for (const std::size_t offset : offsets) {
      EXPECT_EQ(index.at(offset), unicode::line_column_at(text, offset)) << offset;
    }
  }
}

TEST(LineColumn, LinesBeginAfterLfOnly) {
  const std::string_view text = "ab\ncd\r\ne\xC3\xA9z\n";
  unicode::LineIndex index(text);
  EXPECT_EQ(index.line_of(99), 4u);
  EXPECT_EQ(index.line_start(1), 0u);
  EXPECT_EQ(index.line_start(2), 3u);
  EXPECT_EQ(index.line_start(3), 7u);
  EXPECT_EQ(index.line_start(4), 12u);
  EXPECT_EQ(index.at(0), (unicode::LineColumn{1, 1}));
  EXPECT_EQ(index.at(2), (unicode::LineColumn{1, 3}));  // the LF itself is on line 1
  EXPECT_EQ(index.at(5), (unicode::LineColumn{2, 3}));  // CR is an ordinary character
  EXPECT_EQ(index.at(10), (unicode::LineColumn{3, 3}));  // columns count characters
  EXPECT_EQ(index.at(12), (unicode::LineColumn{4, 1}));
  EXPECT_EQ(index.at(99), (unicode::LineColumn{4, 1}));
}

TEST(LineColumn, CursorAgreesWithDirectLookups) {
  const std::string_view text = "a\xC3\xA9" "b\ncd\xE2\x82\xAC\n\nxyz";
  unicode::LineIndex index(text);
  unicode::LineCursor cursor(index);
  for (std::size_t offset : {0, 1, 3, 4, 5, 1, 9, 7, 10, 11, 12, 14, 13}) {
    EXPECT_EQ(cursor.at(offset), index.at(offset)) << offset;
  }
}

}  // namespace
