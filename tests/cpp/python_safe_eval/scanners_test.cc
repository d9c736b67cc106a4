// The plain scanners of the analysis: byte ranges in error messages, line table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "python_safe_eval/byte_range_text.h"
#include "python_safe_eval/line_table.h"

namespace python_safe_eval {
namespace {

// One row: the message as the parser words it, the caller's text that snippets are cut from, and
// the message expected after shifting the ranges back by two bytes.
struct RebaseCase {
  std::string message;
  std::string source;
  std::string expected;
};

TEST(RebaseByteRanges, Table) {
  // A snippet is added when the shifted range is non-empty and falls on whole characters inside
  // the source: 2..5 becomes 0..3 and quotes 'abc'. Otherwise the numbers are still shifted, not
  // clipped to the text, so 3..9 becomes 1..7. Text that does not have the exact form is copied as
  // it is.
  const std::vector<RebaseCase> cases = {
      {"bad at byte range 2..5", "abcdef", "bad at byte range 0..3: 'abc'"},
      {"byte range 4..4", "abcdef", "byte range 2..2"},                       // empty: no snippet
      {"byte range 3..9", "abcdef", "byte range 1..7"},                       // past the end
      {"byte range 0..1", "abcdef", "byte range 0..0"},                       // never below 0
      {"byte range 3..4", "\xC3\xA9x", "byte range 1..2"},                   // would split a character
      {"byte range 2..4", "\xC3\xA9x", "byte range 0..2: '\xC3\xA9'"},
      {"byte range 2..3 and byte range 3..4", "ab", "byte range 0..1: 'a' and byte range 1..2: 'b'"},
      {"byte range 99999999999999999999..3", "ab", "byte range 0..1: 'a'"},  // too large: 0
      {"byte range ..3, byte range 2.., byte range 2.3", "ab", "byte range ..3, byte range 2.., byte range 2.3"},
      {"byte  range 2..3, Byte range 2..3", "ab", "byte  range 2..3, Byte range 2..3"},
      {"byte range 0002..03", "ab", "byte range 0..1: 'a'"},
      {"byte range 2..3byte range 3..4", "ab", "byte range 0..1: 'a'byte range 1..2: 'b'"},
  };
  for (const RebaseCase& c : cases) {
    EXPECT_EQ(rebase_byte_ranges(c.message, c.source, 2), c.expected) << c.message;
  }
  // The offset is a parameter: with ten bytes in front, 12..14 becomes 2..4, the word "in" of the
  // clause.
  EXPECT_EQ(rebase_byte_ranges("byte range 12..14", "x in y", 10), "byte range 2..4: 'in'");
}

// Takes the table by reference so that successive lookups hit the same object, and a lookup has to
// be right whatever was asked before it.
void expect_at(LineTable& table, std::size_t offset, std::uint64_t line, std::uint64_t column) {
  const LineColumn found = table.locate(offset);
  EXPECT_EQ(found.line, line) << offset;
  EXPECT_EQ(found.column, column) << offset;
}

TEST(LineTable, BreaksAndColumns) {
  // The breaks are the CR LF at 2, the lone CR at 6 and the LF at 8, so the lines start at bytes
  // 0, 4, 7 and 9.
  LineTable table("ab\r\ncd\re\nf\xC3\xA9g");
  expect_at(table, 0, 1, 1);
  expect_at(table, 2, 1, 3);  // the CR of CR LF still ends line 1
  expect_at(table, 4, 2, 1);
  expect_at(table, 7, 3, 1);
  expect_at(table, 9, 4, 1);
  expect_at(table, 13, 4, 4);  // after a two-byte character
  expect_at(table, 12, 4, 3);  // lookups may go backwards
  expect_at(table, 100, 4, 4);  // past the end: the end
  expect_at(table, 1, 1, 2);
}

TEST(LineTable, CountsLinesAtEveryBreakAndColumnsInCharacters) {
  LineTable table("a\r\nb\rc\n\xC3\xA9x");
  expect_at(table, 0, 1, 1);
  expect_at(table, 3, 2, 1);
  expect_at(table, 5, 3, 1);
  // The x is at byte 9 because the letter before it takes bytes 7 and 8, but its column is 2.
  expect_at(table, 9, 4, 2);
  expect_at(table, 10, 4, 3);
  expect_at(table, 99, 4, 3);
}

TEST(LineTable, EveryOffsetInAnyOrderMatchesACountFromTheStart) {
  const std::string_view text = "a\r\n\xC3\xA9\r\rb\n\nc\r\n\r\n\xE2\x82\xAC d\r";
  // A plain recount from the first byte for each offset, slow but simple enough to judge the table
  // by.
  const auto expected = [&](std::size_t offset) {
    LineColumn at{1, 1};
    for (std::size_t i = 0; i < offset; ++i) {
      // The CR of a CR LF is not a break here. It falls through to the column count below, and the
      // LF after it starts the new line.
      const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
      if (text[i] == '\n' || (text[i] == '\r' && !crlf)) {
        // Bytes of the form 10xxxxxx continue a character and add no column, so the three-byte
        // sign near the end of the text counts once.
        at = {at.line + 1, 1};
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        ++at.column;
      }
    }
    return at;
  };
  LineTable table(text);
  const auto check = [&](std::size_t offset) {
    const LineColumn found = table.locate(offset);
    const LineColumn wanted = expected(offset);
    EXPECT_EQ(found.line, wanted.line) << offset;
    EXPECT_EQ(found.column, wanted.column) << offset;
  };
  for (std::size_t offset = 0; offset <= text.size(); ++offset) check(offset);
  // Counts down with an unsigned index: it is tested before it is lowered, so the body sees the
  // text's length first and 0 last.
  for (std::size_t offset = text.size() + 1; offset-- > 0;) check(offset);
  // Backward jumps of three bytes on the table already used by both runs above, from 21 down to 0,
  // landing in the middle of pairs and characters.
  for (std::size_t offset = 0; offset <= text.size(); offset += 3) check(text.size() - offset);
}

}  // namespace
}  // namespace python_safe_eval
