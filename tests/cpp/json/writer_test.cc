/*
 * Checks that JSON is written compactly, with few escapes, and that the reader gets the same text
 * back. The writers append to a string owned by the caller: an object or array writer gives out a
 * place for each value, a write call fills it, and close ends the container. A nested writer
 * shares that string, so it must be closed before its parent goes on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"

namespace {

std::string written(std::string_view text) {
  std::string out;
  json::write_string(out, text);
  return out;
}

TEST(Writer, EscapesOnlyQuotesBackslashesAndControls) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x1f\x0b", 4), R"("\u0000\u0001\u001f\u000b")"},
      {"/ \x7f", "\"/ \x7f\""},
      {"\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\""},
      {"a\"b\\c\nd", R"("a\"b\\c\nd")"},
  };
  for (const auto& [text, json_text] : cases) EXPECT_EQ(written(text), json_text) << json_text;
}

// Plain runs are scanned a word of eight bytes at a time: every byte that needs an escape, and
// bytes that only look near one (0x20, 0x21, 0x23, 0x5b, 0x5d, 0x80, 0xff), at every offset of
// texts around that width, against the escape written byte by byte.
TEST(Writer, EscapesAtEveryOffsetOfAWord) {
  // The length of 14 is given because the first probe is a NUL, which would otherwise end the
  // text.
  const std::string probes = std::string("\0\x01\x1f\"\\\n ![]#\x7f\x80\xff", 14);
  // Nineteen is two words of eight and a tail of three, so probes land in a first word, in a
  // second one and in the remainder.
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char probe : probes) {
        std::string text(length, 'a');
        text[at] = probe;
        std::string each = "\"";
        for (const char byte : text) {
          const std::string one = written(std::string(1, byte));
          // Strips the two quotation marks, leaving the escape of the byte alone.
          each += one.substr(1, one.size() - 2);
        }
        each += '"';
        EXPECT_EQ(written(text), each) << length << " " << at << " " << static_cast<int>(probe);
      }
    }
  }
}

// A string written as its parts' escapes between quotation marks, cut at every offset.
TEST(Writer, AStringWrittenInPartsIsWrittenAsAWhole) {
  const std::string text = "a\"b\\c\n\x01\xc3\xa9 plain run of text\t";
  // The first and last cuts leave one part empty, and one cut falls between the two bytes of a
  // character, so a part need not end on a character boundary.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    std::string out = "\"";
    json::write_string_part(out, std::string_view(text).substr(0, cut));
    json::write_string_part(out, std::string_view(text).substr(cut));
    out.push_back('"');
    EXPECT_EQ(out, written(text)) << cut;
  }
}

TEST(Writer, MemberKeysAreEscapedLikeStrings) {
  std::string out;
  json::ObjectWriter object(out);
  json::write_null(object.member("plain"));
  json::write_null(object.member("a\"b\n"));
  json::write_null(object.member(""));
  object.close();
  EXPECT_EQ(out, R"({"plain":null,"a\"b\n":null,"":null})");
}

TEST(Writer, EveryCharacterReadsBackUnchanged) {
  std::string text;
  for (int byte = 0; byte < 0x80; ++byte) text.push_back(static_cast<char>(byte));
  text += "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  const std::string out = written(text);
  json::Reader reader(out);
  EXPECT_EQ(reader.read_string().value(), text);
}

TEST(Writer, WritesCompactObjectsArraysAndPlainIntegers) {
  std::string out;
  json::ObjectWriter object(out);
  json::write_integer(object.member("min"), std::numeric_limits<std::int64_t>::min());
  json::write_integer(object.member("max"), std::numeric_limits<std::uint64_t>::max());
  json::write_integer(object.member("zero"), 0);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, and a minus sign
  // applies only after the literal is read.
  json::write_integer(object.member("i32"), std::int32_t{-2147483647 - 1});
  json::ArrayWriter array(object.member("list"));
  json::write_bool(array.element(), true);
  json::write_null(array.element());
  json::ObjectWriter(array.element()).close();
  json::ArrayWriter(array.element()).close();
  array.close();
  json::write_bool(object.member("k\"ey"), false);
  object.close();
  EXPECT_EQ(out,
            R"({"min":-9223372036854775808,"max":18446744073709551615,"zero":0,"i32":-2147483648,)"
            R"("list":[true,null,{},[]],"k\"ey":false})");
}

}  // namespace
