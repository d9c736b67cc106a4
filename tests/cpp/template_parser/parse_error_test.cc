// Error values, their rendered report (character for character) and their diagnostics.
#include <gtest/gtest.h>

#include <limits>

#include "tag_vocabulary/void_elements.h"
#include "template_grammar/parse_error.h"
#include "template_grammar/rule_checks.h"
#include "template_grammar/shape_errors.h"

namespace {

using namespace tag_vocabulary;
using namespace template_grammar;

// The full report as fmt_parse_error gives it, with the "Parse error: " prefix that the cases
// using render_syntax_error below do not have.
std::string rendered(const ParseError& error) { return fmt_parse_error(error); }

// With a base offset of 0 the report shows the grammar's own position. Column 2 is offset 1, just
// past the `<`, where no tag name rule matches the `!`; the message joins the expected rule names
// with commas and puts "or" before the last.
TEST(RenderedReport, GrammarFailureOnTheFirstLine) {
  const std::string_view source = "<!";
  const auto failure = grammar_parse(Rule::template_, source);
  ASSERT_FALSE(failure);
  EXPECT_EQ(rendered(grammar_failure_error(source, 0, failure.error())),
            "Parse error:  --> 1:2\n"
            "  |\n"
            "1 | <!\n"
            "  |  ^---\n"
            "  |\n"
            "  = Failed to parse template: expected html_raw_tag_name, html_script_tag_name, html_style_tag_name, "
            "html_textarea_tag_name, html_title_tag_name, or html_tag_name");
}

// Checks that a position found while parsing a piece of text is moved into the source that holds
// the piece, and that line, column and shown line are then worked out from the source, not from
// the piece.
TEST(RenderedReport, GrammarFailureInANestedTextIsPlacedInTheSource) {
  // The failing text starts at offset 6 of the source, on its second line.
  const std::string_view source = "<p>\n  x=\"{{ a\">";
  const auto failure = grammar_parse(Rule::template_, "{{ a");
  ASSERT_FALSE(failure);
  const ParseError error = grammar_failure_error(source, 10, failure.error());
  ASSERT_TRUE(std::holds_alternative<SyntaxError>(error));
  EXPECT_EQ(std::get<SyntaxError>(error).start, 14u);
  EXPECT_EQ(std::get<SyntaxError>(error).start_position, (LineColumn{2, 11}));
  EXPECT_EQ(std::get<SyntaxError>(error).line, "  x=\"{{ a\">");
}

// One text with byte offsets into it and the report expected for them, without the "Parse error: "
// prefix. Position cases repeat the offset in `end`, which their loop does not read.
struct SpanCase {
  std::string_view text;
  std::size_t start;
  std::size_t end;
  std::string_view report;
};

TEST(RenderedReport, SpansPositionsAndLines) {
  // Offsets are bytes but columns are characters. In the last case the tab is byte 0, é is bytes 1
  // and 2, x is byte 3, so byte 4 is column 4; the underline repeats the tab, pads two characters
  // and marks the three bytes 4 to 6.
  const SpanCase cases[] = {
      // A span covering the LF of its line ends there, one column past it; the LF is shown.
      {"abc\ndef", 0, 4, " --> 1:1\n  |\n1 | abc\xE2\x90\x8A\n  | ^--^\n  |\n  = m"},
      // Two lines and more between them: the gap line.
      {"a\nb\nc\nd", 0, 7, " --> 1:1\n  |\n1 | a\n  | ...\n4 | d\n  | ^\n  |\n  = m"},
      // Ending left of where it starts: the underline is turned around.
      {"abcdef\nx", 4, 8, " --> 1:5\n  |\n1 | abcdef\n2 | x\n  | ^---^\n  |\n  = m"},
      // Ending on an LF of the next line: both lines show their line breaks.
      {"ab\ncd\nef", 1, 6, " --> 1:2\n  |\n1 | ab\xE2\x90\x8A\n2 | cd\xE2\x90\x8A\n  |  ^^\n  |\n  = m"},
      // An empty span at offset 0 ends at column 2.
      {"abc", 0, 0, " --> 1:1\n  |\n1 | abc\n  | ^\n  |\n  = m"},
      // CR is an ordinary character, removed from the shown line when the span does not touch it.
      {"a\r\nb", 0, 1, " --> 1:1\n  |\n1 | a\n  | ^\n  |\n  = m"},
      // Tabs are kept in the underline; columns count characters.
      {"\t\xC3\xA9x yz", 4, 7, " --> 1:4\n  |\n1 | \t\xC3\xA9x yz\n  | \t  ^-^\n  |\n  = m"},
  };
  for (const SpanCase& c : cases) {
    // std::get throws when the range became a ValueError, so a case must lie inside its text and
    // on character boundaries to reach the comparison.
    EXPECT_EQ(render_syntax_error(std::get<SyntaxError>(span_syntax_error(c.text, c.start, c.end, "m"))), c.report)
        << testing::PrintToString(std::string(c.text)) << " " << c.start << ".." << c.end;
  }
}

// A position error has one offset and is drawn as `^---` whatever follows it. The line break is
// shown as visible symbols when the offset touches it, as offset 2 of "ab\r\ncd" does, and is
// dropped otherwise, as for offset 1 of "ab\r\n". An offset just past a final LF belongs to a new,
// empty line.
TEST(RenderedReport, PositionErrors) {
  const SpanCase cases[] = {
      {"ab\r\ncd", 2, 2, " --> 1:3\n  |\n1 | ab\xE2\x90\x8D\xE2\x90\x8A\n  |   ^---\n  |\n  = m"},
      {"ab\r\ncd", 4, 4, " --> 2:1\n  |\n2 | cd\n  | ^---\n  |\n  = m"},
      {"ab\n", 3, 3, " --> 2:1\n  |\n2 | \n  | ^---\n  |\n  = m"},
      {"ab\r\n", 1, 1, " --> 1:2\n  |\n1 | ab\n  |  ^---\n  |\n  = m"},
  };
  for (const SpanCase& c : cases) {
    EXPECT_EQ(render_syntax_error(std::get<SyntaxError>(position_syntax_error(c.text, c.start, "m"))), c.report)
        << testing::PrintToString(std::string(c.text)) << " " << c.start;
  }
}

// The margin is as wide as the largest line number shown, so two digits push the arrow and each
// bar one column to the right.
TEST(RenderedReport, LineTwelveWidensTheMargin) {
  std::string text;
  for (int i = 0; i < 11; ++i) text += "x\n";
  text += "\tab";
  // Eleven lines of two bytes and the three bytes of the last line make 25, so the offset is 24,
  // the `b`: column 3 after the tab and the `a`.
  EXPECT_EQ(render_syntax_error(std::get<SyntaxError>(position_syntax_error(text, text.size() - 1, "m"))),
            "  --> 12:3\n   |\n12 | \tab\n   | \t ^---\n   |\n   = m");
  // A span from line 9 to line 10 right-aligns the start line number.
  std::string lines;
  for (int i = 0; i < 12; ++i) lines += "ab\n";
  EXPECT_EQ(render_syntax_error(std::get<SyntaxError>(span_syntax_error(lines, 25, 28, "m"))),
            "  --> 9:2\n   |\n 9 | ab\n10 | ab\n   |  ^\n   |\n   = m");
}

// error_at_range takes a base offset and a range relative to it. A range that cannot be cut from
// the source keeps its message but loses its position, so callers get a ValueError and no failure
// of their own to handle.
TEST(ErrorValues, RangesThatCannotBeShownBecomeValueErrors) {
  const std::string_view source = "a\xC3\xA9z";
  // The base 1 moves 0..2 to 1..3, exactly the two bytes of é, so the range can be shown.
  EXPECT_TRUE(std::holds_alternative<SyntaxError>(error_at_range(source, 1, 0, 2, "m")));
  EXPECT_EQ(error_at_range(source, 0, 2, 3, "m"), ParseError(ValueError{"m"}));  // cuts é
  EXPECT_EQ(error_at_range(source, 0, 3, 1, "m"), ParseError(ValueError{"m"}));  // reversed
  EXPECT_EQ(error_at_range(source, 0, 0, 5, "m"), ParseError(ValueError{"m"}));  // past the end
  constexpr std::size_t huge = std::numeric_limits<std::size_t>::max() - 1;
  // With wrapping arithmetic 5 + huge would come to 3, a valid offset in this four-byte source,
  // and the error would point at the `z`.
  EXPECT_EQ(error_at_range(source, 5, huge, huge, "m"), ParseError(ValueError{"m"}));  // saturates, no wrap
  // Offset 2 is the second byte of é, so a grammar failure there falls back to a ValueError too,
  // with the expected rules still in its message.
  GrammarFailure failure{2, {Rule::text}, {}};
  EXPECT_EQ(grammar_failure_error(source, 0, failure), ParseError(ValueError{"Failed to parse template: expected text"}));
}

// A span's end takes the line of the character before it. After the LF of "abc\ndef", offset 4 is
// therefore 1:5 and not 2:1, and no second line is kept.
TEST(ErrorValues, SpanEndsAndLinesFollowTheLfRule) {
  const auto error = std::get<SyntaxError>(span_syntax_error("abc\ndef", 0, 4, "m"));
  EXPECT_EQ(error.end_position, (LineColumn{1, 5}));
  EXPECT_FALSE(error.continued_line.has_value());
  const auto empty = std::get<SyntaxError>(span_syntax_error("ab\ncd", 3, 3, "m"));
  EXPECT_EQ(empty.start_position, (LineColumn{2, 1}));
  EXPECT_EQ(empty.end_position, (LineColumn{1, 4}));
}

// The diagnostic carries the rendered report as its message and the offsets, lines and columns as
// separate fields. A ValueError has no place in the source, so all six of those fields stay empty.
TEST(Diagnostics, SyntaxAndValueErrors) {
  const ParseDiagnostic value = to_parse_diagnostic(ValueError{"bad"});
  EXPECT_EQ(value.code, "nelvo.parse.value");
  EXPECT_EQ(value.message, "Parse error: bad");
  EXPECT_FALSE(value.start_index || value.end_index || value.start_line || value.start_column || value.end_line ||
               value.end_column);

  // A position error fills the end fields with its start, so readers of the diagnostic need no
  // special case for it.
  const ParseDiagnostic position = to_parse_diagnostic(position_syntax_error("ab\ncd", 4, "m"));
  EXPECT_EQ(position.code, "nelvo.parse.syntax");
  EXPECT_EQ(position.message, "Parse error:  --> 2:2\n  |\n2 | cd\n  |  ^---\n  |\n  = m");
  EXPECT_EQ(position.start_index, 4u);
  EXPECT_EQ(position.end_index, 4u);
  EXPECT_EQ(position.start_line, 2u);
  EXPECT_EQ(position.start_column, 2u);
  EXPECT_EQ(position.end_line, 2u);
  EXPECT_EQ(position.end_column, 2u);

  const ParseDiagnostic span = to_parse_diagnostic(span_syntax_error("abc\ndef", 0, 4, "m"));
  EXPECT_EQ(span.start_index, 0u);
  EXPECT_EQ(span.end_index, 4u);
  EXPECT_EQ(span.end_line, 1u);
  EXPECT_EQ(span.end_column, 5u);
}

// Walks a real tree down to the comment node, then asks the checks for rules that do not fit. Each
// check returns an expected, whose error names both the wanted rule and the one found.
TEST(RuleChecks, GuardsOfTheGrammarsShapes) {
  const auto tree = grammar_parse(Rule::template_, "<!---->");
  ASSERT_TRUE(tree);
  const GrammarNode element = tree->top_level().front().children().front();
  const GrammarNode comment = element.children().front();
  EXPECT_TRUE(expect_rule(comment, Rule::html_comment));
  EXPECT_EQ(parse_error_message(expect_rule(comment, Rule::text).error()), "Expected text, got html_comment");
  const Rule names[] = {Rule::html_tag_name, Rule::html_raw_tag_name};
  EXPECT_EQ(parse_error_message(expect_one_of_rules(comment, names).error()),
            "Expected one of [html_tag_name, html_raw_tag_name], got html_comment");
  // `<!--` takes offsets 0 to 3 and `-->` follows at once, so the content node exists but is
  // empty, at 4..4.
  const auto content = expect_first_child(comment, Rule::html_comment_content);
  ASSERT_TRUE(content);
  EXPECT_EQ(content->start(), 4u);
  // A missing child has no range of its own, so the error takes the range of the parent that lacks
  // it, here the empty 4..4.
  const auto missing = expect_first_child(*content, Rule::text);
  ASSERT_FALSE(missing);
  const auto& error = std::get<SyntaxError>(missing.error());
  EXPECT_EQ(error.message, "pair html_comment_content should contain a pair text");
  EXPECT_EQ(error.start, 4u);
  EXPECT_EQ(error.end, 4u);
}

// The whole name must match after ASCII case folding: a trailing space, a longer name that starts
// with a void one, and the empty name are all refused.
TEST(VoidElements, AsciiCaseInsensitiveExactOtherwise) {
  for (std::string_view name : {"IMG", "Wbr", "source", "br", "BR", "Br"}) EXPECT_TRUE(is_void_element(name)) << name;
  for (std::string_view name : {"", "image", "sourcex", "col ", "brx", "b r"}) EXPECT_FALSE(is_void_element(name)) << name;
}

TEST(ShapeErrors, MessagesAndRanges) {
  const std::string_view source = "xx<n-raw>";
  // The base 2 moves 0..7, the length of `<n-raw>`, to 2..9, the end of the source.
  const auto raw = std::get<SyntaxError>(raw_end_tag_missing_error(source, 2, 0, 7));
  EXPECT_EQ(raw.message, "html_raw should contain html_raw_end_tag");
  EXPECT_EQ(raw.start, 2u);
  EXPECT_EQ(raw.end, 9u);
  // Here 5 + 7 = 12 runs past the nine bytes of the source, so the error keeps its message and
  // drops the range.
  EXPECT_EQ(self_closing_name_missing_error(source, 5, 0, 7),
            ParseError(ValueError{"html_self_closing_tag should contain html_tag_name"}));
}

}  // namespace
