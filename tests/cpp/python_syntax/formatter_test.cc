// The expression formatter and the operations around it: Bracketed mode, dedent_block,
// suppression comments, the checks on a printed wrapper, and hostile input.
#include "python_syntax/formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "python_syntax/comment_placement.h"
#include "python_syntax/debug_form.h"
#include "python_syntax/parser.h"
#include "python_syntax/suppression.h"
#include "python_syntax/text_block.h"

namespace python_syntax {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// Turns a refusal into text with its step and detail, so that a comparison with an expected layout
// fails and shows why, and no caller has to unwrap the result first.
std::string formatted(std::string_view text, std::uint16_t width = 98, LineEnding ending = LineEnding::Lf) {
  const auto result = format_expression(text, width, ending);
  if (!result) return "refused at step " + std::to_string(static_cast<int>(result.error().step)) + ": " + result.error().detail;
  return *result;
}

// Bracketed mode reads a text as if a pair of parentheses stood around it. That is why leading
// blanks, line breaks, a bare :=, yield, generator or starred tuple are accepted, and why a
// comment may end the text.
TEST(BracketedMode, ReadsWhatParenthesesHold) {
  for (const char* text : {" a", "a and\n    b", "x := 1", "a, b", "a,", "x for x in y", "yield", "yield a, b",
                           "*a, b", "\n  f(\n)\n", "a  # c", "# c\na", "a \\\n + b"}) {
    EXPECT_TRUE(parse_expression(text, ExpressionMode::Bracketed).has_value()) << text;
  }
}

// The pair around the text is only assumed, so "a)(b" may not close it, and an unclosed "(a" is
// reported for the text's own bracket. Nor does the pair lift the rule that a lone *a needs a
// comma.
TEST(BracketedMode, Refusals) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {"", "expected an expression"},
           {"  \n ", "expected an expression"},
           {"# only a comment", "expected an expression"},
           {"a)(b", "unmatched ')'"},
           {"a]", "unmatched ']'"},
           {"(a", "'(' was never closed"},
           {"*a", "cannot use starred expression here"},
           {"a b", "invalid syntax. Perhaps you forgot a comma?"},
           {"a = 1", "invalid syntax"},
       }) {
    const auto parsed = parse_expression(c.text, ExpressionMode::Bracketed);
    // error() may be read only on a refusal, so an accepted text has to end the test here.
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error().description, c.message) << c.text;
  }
}

// The token list keeps comments and line breaks, which the tree has no nodes for; the comment
// placement below is worked out from these tokens, so one parse serves both needs.
TEST(BracketedMode, OneParseGivesTheTreeAndEveryToken) {
  const auto parsed = parse_expression("f(a,  # c\n  b)", ExpressionMode::Bracketed).value();
  std::vector<TokenKind> kinds;
  for (const Token& token : parsed.tokens) kinds.push_back(token.kind);
  const std::vector<TokenKind> expected{TokenKind::Name,  TokenKind::Lpar,    TokenKind::Name,
                                        TokenKind::Comma, TokenKind::Comment, TokenKind::NonLogicalNewline,
                                        TokenKind::Name,  TokenKind::Rpar,    TokenKind::EndOfFile};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(parsed.tree[parsed.tree.root].kind(), NodeKind::Call);
  // A line break outside brackets is no Newline token: the text stands inside a pair.
  const auto broken = parse_expression("a\n+ b", ExpressionMode::Bracketed).value();
  EXPECT_EQ(broken.tokens[1].kind, TokenKind::NonLogicalNewline);
}

// The default mode refuses the same kinds of text that Bracketed mode accepts above: a leading
// blank, a line break outside brackets and a bare :=.
TEST(BracketedMode, EvalRulesStayForTheOtherMode) {
  EXPECT_FALSE(parse_expression(" a").has_value());
  EXPECT_FALSE(parse_expression("a,\n b").has_value());
  EXPECT_FALSE(parse_expression("x := 1").has_value());
}

// The formatter compares trees through this form, so it must ignore what a new layout may change
// (grouping parentheses, a tuple's own pair, a trailing comma) and keep everything else.
TEST(ComparableForm, IgnoresLayoutAndOwnParenthesesOnly) {
  const auto form = [](std::string_view text) {
    return comparable_form(parse_expression(text, ExpressionMode::Bracketed).value().tree).value();
  };
  EXPECT_EQ(form("a, b"), form("(a, b)"));
  EXPECT_EQ(form("x for x in y"), form("(x for x in y)"));
  EXPECT_EQ(form("f(\n  a,\n)"), form("f(a)"));
  EXPECT_EQ(form("((a))"), form("a"));
  // Quote style and digit separators count as differences although the values are equal, so a
  // printer that respells a literal is caught.
  EXPECT_NE(form("'a'"), form("\"a\""));
  EXPECT_NE(form("1_0"), form("10"));
  EXPECT_NE(form("a - (b - c)"), form("a - b - c"));
}

TEST(CommentPlacement, NeighboursSkipLineBreaksAndTheEnd) {
  const std::string text = "f(a,  # one\n  # two\n  b)  #three\n";
  const auto parsed = parse_expression(text, ExpressionMode::Bracketed).value();
  // The fields are the comment without its # and blanks, the token before, the token after, and
  // whether a token precedes it on its line. Other comments are skipped as neighbours too: "one"
  // is followed by b although "two" lies between them.
  const std::vector<CommentPlacement> expected{
      {"one", "Comma:,", "Name:b", true},
      {"two", "Comma:,", "Name:b", false},
      {"three", "Rpar:)", std::nullopt, true},
  };
  EXPECT_EQ(collect_expression_comments(text, parsed.tokens), expected);
  const std::string first = "#\nx";
  const std::vector<CommentPlacement> leading{{"", std::nullopt, "Name:x", false}};
  EXPECT_EQ(collect_expression_comments(first, parse_expression(first, ExpressionMode::Bracketed).value().tokens), leading);
}

// The common margin is taken from lines with text only: in "    a\n\n  b" it is 2, and the empty
// line does not pull it to 0. Blank lines at both ends go, blanks on an inner empty line go, and
// CRLF or a lone CR becomes LF. A text of blanks alone comes back unchanged.
TEST(DedentBlock, Cases) {
  struct Case {
    const char* text;
    const char* dedented;
  };
  for (const Case& c : std::vector<Case>{
           {"\n\n  a\n    b\n\n", "a\n  b"},
           {"  a\r\n  b\r  c", "a\nb\nc"},
           {"    a\n\n  b", "  a\n\nb"},
           {"\ta\n\tb", "a\nb"},
           {"  a\n  \n  b", "a\n\nb"},
           {"   \n  ", "   \n  "},
           {"  a\n b", " a\nb"},
           {"", ""},
           {"  x\n  é", "x\né"},
       }) {
    EXPECT_EQ(dedent_block(c.text), c.dedented) << c.text;
  }
}

// Blanks are free after the # and at the end, but at most one may follow the colon and none may
// precede it. Case matters, and the comment must hold nothing else.
TEST(Suppression, TheFiveSpellingsWithOrWithoutTheBlank) {
  for (const char* comment : {"# fmt: off", "# fmt: on", "# fmt: skip", "# yapf: disable", "# yapf: enable", "#fmt:off",
                              "#fmt:on", "#  fmt:skip  ", "#yapf:disable", "# yapf:enable"}) {
    EXPECT_TRUE(is_suppression_comment(comment)) << comment;
  }
  for (const char* comment : {"# fmt: of", "# fmt:  off", "# fmt : off", "# FMT: off", "# fmt: off please", "fmt: off",
                              "# noqa"}) {
    EXPECT_FALSE(is_suppression_comment(comment)) << comment;
  }
  EXPECT_TRUE(has_suppression_comment("f(a,   b)  # fmt: skip"));
  EXPECT_FALSE(has_suppression_comment("f(a  # fmt: skip"));  // no expression
  // One such comment leaves the whole expression as written, even the three blanks inside the
  // call.
  EXPECT_EQ(formatted("f(a,   b)  # fmt: skip"), "f(a,   b)  # fmt: skip");
  EXPECT_EQ(formatted("[ 1,\n 2 ]  # fmt: off"), "[ 1,\n 2 ]  # fmt: off");
}

TEST(Formatter, Layouts) {
  struct Case {
    const char* text;
    std::uint16_t width;
    const char* result;
  };
  // A trailing comma written after two or more items forces one item per line, but in (a,) and
  // x[a,] the comma makes the tuple and forces nothing. No comma is added to x[aaaaaaaaaa], where
  // it would create a tuple, nor after a sole generator argument. In "[a  # one\n]" an added comma
  // would come between a and its comment. "1 .real" keeps its blank because "1.real" would be read
  // as a number first.
  for (const Case& c : std::vector<Case>{
           {"a+b", 98, "a + b"},
           {"( a )", 98, "(a)"},
           {"(a) + (b)", 98, "(a) + (b)"},
           {"((a, b))", 98, "((a, b))"},
           {"f( x ,y=1 , *z,**k )", 98, "f(x, y=1, *z, **k)"},
           {"f(a, b,)", 98, "f(\n  a,\n  b,\n)"},
           {"(a,)", 98, "(a,)"},
           {"x[a,]", 98, "x[a,]"},
           {"x[a, b,]", 98, "x[\n  a,\n  b,\n]"},
           {"foo(aaaa, bbbb)", 10, "foo(\n  aaaa,\n  bbbb,\n)"},
           {"x[aaaaaaaaaa]", 8, "x[\n  aaaaaaaaaa\n]"},
           {"f(x for x in yyyyyyyy)", 12, "f(\n  x\n  for x in yyyyyyyy\n)"},
           {"f((x for x in y))", 5, "f(\n  (\n    x\n    for x in y\n  )\n)"},
           {"aaaa and bbbb or cccc", 15, "aaaa and bbbb\nor cccc"},
           {"aaaa + bbbb - cccc", 10, "aaaa\n+ bbbb\n- cccc"},
           {"aa if bb else cc", 8, "aa\nif bb\nelse cc"},
           {"'it''s'", 98, "'it' 's'"},
           {"lambda x,*,y=1:x", 98, "lambda x, *, y=1: x"},
           {"a[1:2, ::3]", 98, "a[1:2, ::3]"},
           {"1 .real", 98, "1 .real"},
           {"not  a", 98, "not a"},
           {"a  if  b  else  c", 0, "a\nif b\nelse c"},
           {"[a,  # one\n b]", 98, "[\n  a,  # one\n  b,\n]"},
           {"[a  # one\n]", 98, "[\n  a  # one\n]"},
           {"[\n# own\na]", 98, "[\n  # own\n  a,\n]"},
           {"a  # end", 98, "a  # end"},
           {"# lead\na", 98, "# lead\na"},
           {"f'{x!r:>{w}}'  'y'", 98, "f'{x!r:>{w}}' 'y'"},
       }) {
    EXPECT_EQ(formatted(c.text, c.width), c.result) << c.text;
  }
}

TEST(Formatter, WidthCountsCharactersNotBytes) {
  // x((f(éééé, ü))) takes 14 characters and 19 bytes.
  EXPECT_EQ(formatted("f(éééé, ü)", 12), "f(éééé, ü)");
  // The call is ten characters long, yet width 11 breaks it and 12 does not: here the fit test
  // needs two columns beyond the text itself.
  EXPECT_EQ(formatted("f(éééé, ü)", 11), "f(\n  éééé,\n  ü,\n)");
}

TEST(Formatter, LineEndingsGoIntoTheWrapperAndComeOutAsLineFeeds) {
  for (const LineEnding ending : {LineEnding::CrLf, LineEnding::Cr}) {
    EXPECT_EQ(formatted("f(a,\r\n  b,)", 98, ending), "f(\n  a,\n  b,\n)");
  }
}

// A line break inside a literal, in a field of an f-string or after a backslash, is part of the
// literal, so the whole expression stays untouched, odd blanks included. Breaks between tokens do
// not count, and a text that does not parse has no multiline string.
TEST(Formatter, MultilineStringsAreLeftAsWritten) {
  for (const char* text : {"f('''a\nb''',   c)", "f(f'{x\n}',  c)", "f('a\\\nb',  c)"}) {
    EXPECT_TRUE(has_multiline_string(text)) << text;
    EXPECT_EQ(formatted(text), text);
  }
  EXPECT_FALSE(has_multiline_string("f('a',\n  'b')"));
  EXPECT_FALSE(has_multiline_string("f('a'"));
}

TEST(Formatter, RefusesWhatDoesNotParse) {
  const auto result = format_expression("a)(b", 98, LineEnding::Lf);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().step, FormatStep::ParseExpression);
  EXPECT_EQ(result.error().detail, "unmatched ')'");
}

// The wrapper is the call x((...)) with a final line break. Its shape is checked first, then that
// the inside parses, then the tree and last the comments, so each case passes the earlier steps
// and fails at the one named.
TEST(Formatter, ChecksOnThePrintedWrapper) {
  struct Case {
    const char* text;
    const char* printed;
    FormatStep step;
  };
  for (const Case& c : std::vector<Case>{
           {"a", "y((a))\n", FormatStep::WrapperShape},
           {"a", "x((a))", FormatStep::WrapperShape},
           {"a", "x(\n", FormatStep::WrapperShape},
           {"a + b", "x((a +))\n", FormatStep::ParseCandidate},
           {"a + b", "x((a - b))\n", FormatStep::CompareTree},
           {"a - (b - c)", "x((a - b - c))\n", FormatStep::CompareTree},
           {"'a'", "x((\"a\"))\n", FormatStep::CompareTree},
           {"f(a,  # c\n b)", "x((f(a, b  # c\n)))\n", FormatStep::CompareComments},
           {"f(a  # c\n, b)", "x((f(a,  # c\n b)))\n", FormatStep::CompareComments},
           {"a  # c", "x((\n# c\na))\n", FormatStep::CompareComments},
           {"a  # c", "x((a  # d\n))\n", FormatStep::CompareComments},
       }) {
    const auto result = candidate_from_printed_wrapper(c.text, c.printed, LineEnding::Lf);
    ASSERT_FALSE(result.has_value()) << c.printed;
    EXPECT_EQ(result.error().step, c.step) << c.printed;
  }
  // The candidate comes out without the wrapper's own line breaks, indentation and inner
  // parentheses.
  EXPECT_EQ(candidate_from_printed_wrapper("a", "x(\n  (\n    a\n  )\n)\n", LineEnding::Lf).value(), "a");
  EXPECT_EQ(candidate_from_printed_wrapper("a", "x(\r\n  (a)\r\n)\r\n", LineEnding::CrLf).value(), "a");
  // The inside of the outer parentheses is taken only when it parses alone.
  EXPECT_EQ(candidate_from_printed_wrapper("(a) + (b)", "x(((a) + (b)))\n", LineEnding::Lf).value(), "(a) + (b)");
}

// A refusal passes too, as the bracket counts lie at or near the parser's limit of 200. What is
// required is that each call returns and that an accepted layout is stable.
TEST(Formatter, HostileInputGivesAResultOrARefusal) {
  const std::vector<std::string> texts{
      repeated("(", 199) + "x" + repeated(")", 199),
      repeated("[", 198) + "x" + repeated("]", 198),
      repeated("(", 200) + "x" + repeated(")", 200),
      repeated("-", 199) + "x",
      repeated("f(", 99) + "x" + repeated(")", 99),
      repeated("a + ", 100000) + "a",
      "{" + repeated("'k': v, ", 2000) + "}",
      "f(" + repeated("a,  # c\n", 2000) + ")",
  };
  for (const std::string& text : texts) {
    for (const std::uint16_t width : {0, 98}) {
      const auto result = format_expression(text, width, LineEnding::Lf);
      // Formatting a result again must change nothing. A refusal of the second pass fails as well,
      // since its message differs from the result.
      if (result) EXPECT_EQ(formatted(*result, width), *result) << text.substr(0, 40);
    }
  }
}

// Large enough to show a layout that is not linear, small enough for the sanitizer tree.
TEST(Formatter, AHundredThousandItemDisplayBreaksOneItemPerLine) {
  // The source ends in ", ]", a written trailing comma. Twelve characters cover the bracket line
  // and the first two items, 2 + 5 + 5.
  const auto big = format_expression("[" + repeated("1, ", 100000) + "]", 98, LineEnding::Lf);
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->substr(0, 12), "[\n  1,\n  1,\n");
}

// The prefixes run from the empty text to one character short of the whole. Most stop inside an
// open bracket and are refused; those that parse, such as "f", must format to a stable layout, and
// width 20 makes the longer ones break.
TEST(Formatter, EveryTruncationGivesAResultOrARefusal) {
  const std::string source = "f(a, [b, {c: d}], *e, k=(g for g in h if g))  # c";
  for (std::size_t i = 0; i < source.size(); ++i) {
    const auto result = format_expression(source.substr(0, i), 20, LineEnding::Lf);
    if (result) EXPECT_EQ(formatted(*result, 20), *result) << source.substr(0, i);
  }
}

}  // namespace
}  // namespace python_syntax
