/*
 * Drives MarkupReader over short texts and compares what next() returns. A helper pulls events
 * until the end of input or an error and writes them as lines, so a table row can state input and
 * expected output as plain text. End tags are held against the open elements, by name only on
 * request, and errors carry a byte position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_transform/markup_reader.h"

namespace {

using html_transform::MarkupEventKind;
using html_transform::MarkupReader;

// Events as "kind:content" lines, or the error text.
std::string events_of(std::string_view text, bool check_end_names = false) {
  // Indexed by the numeric value of the kind, so the order must follow MarkupEventKind; "eof" is
  // not printed, because the loop returns first.
  constexpr const char* kNames[] = {"start", "empty", "end",     "text", "cdata",
                                    "comment", "xmldecl", "pi", "doctype", "eof"};
  MarkupReader reader(text, check_end_names);
  std::string out;
  for (;;) {
    auto event = reader.next();
    if (!event) return "error:" + event.error().message;
    if (event->kind == MarkupEventKind::end_of_input) return out;
    out += kNames[static_cast<int>(event->kind)];
    out += ':';
    out += event->content;
    out += '\n';
  }
}

struct ReaderCase {
  std::string_view text;
  std::string_view events;
};

class ReaderEvents : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderEvents, SplitsMarkupIntoEvents) {
  EXPECT_EQ(events_of(GetParam().text), GetParam().events);
}

// Rows that are easy to break: an unquoted value takes a slash with it, so x=y/ leaves a start tag
// with the value "y/", while a space before the slash makes the element empty. A '>' inside a
// quoted value does not end the tag, in end tags too. A '<' that starts no tag becomes text and
// begins a new event. A self-closed textarea does not switch to raw text, so the b after it is
// still a tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderEvents,
    testing::Values(
        ReaderCase{"", ""}, ReaderCase{"\xEF\xBB\xBF", ""}, ReaderCase{"\xEF\xBB\xBFx", "text:x\n"},
        ReaderCase{"<a b='>'>t</a >", "start:a b='>'\ntext:t\nend:a\n"},
        ReaderCase{"<a/><b x=y/>", "empty:a\nstart:b x=y/\n"},
        ReaderCase{"<a/><b x=y />", "empty:a\nempty:b x=y \n"},
        ReaderCase{"<a href=/x/><b href=/>", "start:a href=/x/\nstart:b href=/\n"},
        ReaderCase{"<a href=\"x/\">", "start:a href=\"x/\"\n"},
        ReaderCase{"a &amp; b & c &#1;<p>&x;", "text:a &amp; b & c &#1;\nstart:p\ntext:&x;\n"},
        ReaderCase{"<!-- -- --><!---->", "comment: -- \ncomment:\n"},
        ReaderCase{"<![CDATA[a]]b]]>", "cdata:a]]b\n"},
        ReaderCase{"<?xml version='1.0'?><?xml-stylesheet x?><?xml?>",
                   "xmldecl:xml version='1.0'\npi:xml-stylesheet x\nxmldecl:xml\n"},
        ReaderCase{"<!doctype\n html [<!ENTITY a 'x'>]>", "doctype:html [<!ENTITY a 'x'>]\n"},
        ReaderCase{"<p>\n</p \t\r\n>", "start:p\ntext:\n\nend:p\n"},
        ReaderCase{"<a><b></a>", "start:a\nstart:b\nend:a\n"},
        ReaderCase{"a < b<>", "text:a \ntext:< b\ntext:<>\n"},
        ReaderCase{"<b></ x<i>><i>", "start:b\ntext:</ x<i>\ntext:>\nstart:i\n"},
        ReaderCase{"<b></b x='>'>", "start:b\nend:b x='>'\n"},
        ReaderCase{"<p a\"b='>'>", "start:p a\"b='>'\n"},
        ReaderCase{"<script>a<b>&amp;</script><p>", "start:script\ntext:a<b>&amp;\nend:script\nstart:p\n"},
        ReaderCase{"<title></title>", "start:title\nend:title\n"},
        ReaderCase{"<textarea/><b>", "empty:textarea\nstart:b\n"},
        ReaderCase{"<plaintext></plaintext>", "start:plaintext\ntext:</plaintext>\n"}));

// The first end tag starts at byte 6, after two start tags of three bytes each. Without the flag
// that text passes, as in the table above, but an end tag with nothing open fails even then, and
// an empty element opens nothing.
TEST(MarkupReader, ChecksEndNamesOnlyWhenAsked) {
  EXPECT_EQ(events_of("<a><b></a>", true), "error:Mismatched end tag at byte 6: expected `</b>`, found `</a>`");
  EXPECT_EQ(events_of("<a></a></a>"), "error:Unmatched end tag `</a>` at byte 7: no element is open");
  EXPECT_EQ(events_of("<a/></a>"), "error:Unmatched end tag `</a>` at byte 4: no element is open");
  EXPECT_EQ(events_of("<a\tx></a>", true), "start:a\tx\nend:a\n");
}

TEST(MarkupReader, KeepsReportingEndOfInput) {
  MarkupReader reader("x", false);
  ASSERT_EQ(reader.next()->kind, MarkupEventKind::text);
  EXPECT_EQ(reader.next()->kind, MarkupEventKind::end_of_input);
  EXPECT_EQ(reader.next()->kind, MarkupEventKind::end_of_input);
}

TEST(MarkupReader, ErrorsCarryThePositionOfTheConstruct) {
  MarkupReader reader("ab<!-- x", false);
  ASSERT_TRUE(reader.next().has_value());
  auto event = reader.next();
  ASSERT_FALSE(event.has_value());
  // Position 2 is where the comment opens, not byte 8, where the input runs out.
  EXPECT_EQ(event.error().position, 2u);
}

}  // namespace
