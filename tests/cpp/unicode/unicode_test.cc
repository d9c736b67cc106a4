/*
 * Checks the UTF-8 helpers, the character properties and the quoting of debug text against fixed
 * bytes, ICU and plain reference loops. Validation and counting are each run on every slice of a
 * mixed string, so a result that depends on where a sequence falls shows up. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace {

TEST(Utf8, DecodesEveryLengthAndRefusesBrokenSequences) {
  // Characters of one, two, three and four bytes, starting at offsets 0, 1, 3 and 6; the text is
  // 10 bytes long.
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(unicode::decode_at(text, 0).code_point, U'a');
  EXPECT_EQ(unicode::decode_at(text, 1).code_point, U'\u00E9');
  EXPECT_EQ(unicode::decode_at(text, 3).code_point, U'\u20AC');
  EXPECT_EQ(unicode::decode_at(text, 6).code_point, U'\U0001F600');
  EXPECT_EQ(unicode::decode_at(text, 6).length, 4u);
  EXPECT_EQ(unicode::decode_before(text, 10).code_point, U'\U0001F600');
  EXPECT_EQ(unicode::count_chars(text), 4u);
  EXPECT_TRUE(unicode::is_valid_utf8(text));
  EXPECT_FALSE(unicode::is_valid_utf8("\xC3"));
  EXPECT_FALSE(unicode::is_valid_utf8("\xED\xA0\x80"));  // a surrogate
  // Its payload bits give only U+002F, which one byte already encodes.
  EXPECT_FALSE(unicode::is_valid_utf8("\xE0\x80\xAF"));  // overlong
  EXPECT_TRUE(unicode::is_char_boundary(text, 3));
  // Offset 2 is the second byte of the character that starts at 1.
  EXPECT_FALSE(unicode::is_char_boundary(text, 2));
  EXPECT_TRUE(unicode::is_char_boundary(text, text.size()));
  EXPECT_FALSE(unicode::is_char_boundary(text, text.size() + 1));
}

TEST(Utf8, ValidatesEverySliceAsCharacterByCharacter) {
  // ASCII runs longer than a word around every broken and whole sequence, across word edges.
  const std::string text = "abcdefghij\xC3\xA9klmnopqrs\xE2\x82tuvwxyz012\xED\xA0\x80" "3456789AB\xF0\x9F\x98\x80CDEFGHIJ\xC3";
  // Slices also start or stop inside a sequence, which makes a whole character broken; the empty
  // slice must be valid.
  for (std::size_t start = 0; start <= text.size(); ++start) {
    for (std::size_t end = start; end <= text.size(); ++end) {
      const std::string_view slice = std::string_view(text).substr(start, end - start);
      bool expected = true;
      for (std::size_t offset = 0; offset < slice.size();) {
        const unicode::DecodedChar decoded = unicode::decode_at(slice, offset);
        // U+FFFD written in the text itself takes three bytes, so a length of 1 marks a byte that
        // could not be decoded.
        if (decoded.code_point == U'\uFFFD' && decoded.length == 1) expected = false;
        // The loop ends only because each decoded length is at least 1, for broken bytes too.
        offset += decoded.length;
      }
      EXPECT_EQ(unicode::is_valid_utf8(slice), expected) << start << ".." << end;
    }
  }
}

TEST(Utf8, CountsCharactersOfEverySliceAsByteByByte) {
  // Every lead and continuation byte pattern, broken sequences included, across word edges.
  const std::string text = "ab\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xBF\xC0\x7F\xFF\xC3x\xE2\x82yz\xED\xA0\x80!";
  for (std::size_t start = 0; start <= text.size(); ++start) {
    for (std::size_t end = start; end <= text.size(); ++end) {
      std::size_t expected = 0;
      // Bytes of the form 10xxxxxx add nothing and all others add one: 0xA9 masks to 0x80, while
      // 0xC3 and 0xFF mask to 0xC0.
      for (std::size_t i = start; i < end; ++i) expected += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
      EXPECT_EQ(unicode::count_chars(std::string_view(text).substr(start, end - start)), expected) << start << ".." << end;
    }
  }
}

TEST(Properties, AsciiWhiteSpaceAsIcuHasIt) {
  for (char32_t cp = 0; cp < 0x80; ++cp) {
    EXPECT_EQ(unicode::is_white_space(cp), u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE) != 0)
        << static_cast<int>(cp);
  }
}

TEST(Utf8, AppendRoundTrips) {
  std::string out;
  // One code point for each encoded length, one to four bytes.
  for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}) unicode::append_utf8(out, cp);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Properties, IdentifiersWhiteSpaceAndNfkc) {
  EXPECT_TRUE(unicode::is_xid_start(U'x'));
  EXPECT_FALSE(unicode::is_xid_start(U'1'));
  EXPECT_TRUE(unicode::is_xid_continue(U'1'));
  EXPECT_TRUE(unicode::is_white_space(U'\u3000'));
  EXPECT_TRUE(unicode::is_grapheme_extend(U'\u0301'));
  EXPECT_FALSE(unicode::is_printable(U'\u200B'));
  EXPECT_EQ(unicode::nfkc("\xEF\xBD\x98"), "x");  // full-width x
  EXPECT_EQ(unicode::nfkc("plain"), "plain");
}

}  // namespace

#include "unicode/debug_escape.h"

namespace {

TEST(DebugEscape, TextAndCharQuoting) {
  EXPECT_EQ(unicode::debug_quoted("a\"\\\n\t'e\xCC\x81\xCE\xB6"), "\"a\\\"\\\\\\n\\t'e\\u{301}\xCE\xB6\"");
  // Only the quote that encloses the text is escaped, so the double quote below stays bare.
  EXPECT_EQ(unicode::debug_quoted("'", '\''), "'\\''");
  EXPECT_EQ(unicode::debug_quoted("\"", '\''), "'\"'");
  // The explicit length keeps the NUL, which would otherwise end the literal at once.
  EXPECT_EQ(unicode::debug_quoted(std::string_view("\0\x01", 2)), "\"\\0\\u{1}\"");
  // A lone surrogate as a Python str holds it, and bytes that begin no character.
  EXPECT_EQ(unicode::debug_quoted("\xED\xA0\x80\xFF\xEF\xBF\xBD"), "\"\\u{d800}\\xff\xEF\xBF\xBD\"");
}

}  // namespace
