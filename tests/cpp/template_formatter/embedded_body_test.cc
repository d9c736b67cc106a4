/*
 * Exercises the text-level checks made on script and style bodies: whether a token would be
 * damaged by changing whitespace, what a body looks like once its outer indentation is gone, and
 * whether it opens with something that must stay at the very start. Most checks are tables of
 * cases run through a parameterized test. The quoted-token scanner is also called directly,
 * because the position where it stops matters as well as its verdict.
 */
#include "template_formatter/embedded_body.h"

#include <gtest/gtest.h>

#include <string>

namespace template_formatter {
namespace {

using L = EmbeddedLanguage;

// One text, the language it is scanned as, and whether the scan should report a token that depends
// on its whitespace.
struct SensitiveCase {
  std::string text;
  L language;
  bool sensitive;
};

// GoogleTest finds this by argument lookup and uses it to name failing cases. The text is printed
// escaped, so line breaks and separators stay visible.
void PrintTo(const SensitiveCase& c, std::ostream* out) {
  *out << (c.language == L::JavaScript ? "js: " : "css: ") << ::testing::PrintToString(c.text);
}

class WhitespaceSensitiveToken : public ::testing::TestWithParam<SensitiveCase> {};

TEST_P(WhitespaceSensitiveToken, Scan) {
  EXPECT_EQ(has_whitespace_sensitive_token(GetParam().text, GetParam().language), GetParam().sensitive);
}

// A line break inside a string, block comment or template literal makes the text sensitive. A
// slash after a value is a division, and a quote later on that same line is then reported as
// sensitive: x = a / b + 'c' is true, but with the quote on the next line it is false. After
// return or typeof a slash opens a regular expression, whose quotes are harmless, yet a.return is
// a property and so a value. After a closing parenthesis the slash also counts as division, hence
// true for the if case.
INSTANTIATE_TEST_SUITE_P(
    JavaScript, WhitespaceSensitiveToken,
    ::testing::Values(
        SensitiveCase{"", L::JavaScript, false}, SensitiveCase{"let a = 1;\nlet b = 2;\n", L::JavaScript, false},
        // strings
        SensitiveCase{"a = 'x';\nb = \"y\";", L::JavaScript, false},
        SensitiveCase{"a = 'x\\\ny';", L::JavaScript, true}, SensitiveCase{"a = 'x\\\r\ny';", L::JavaScript, true},
        SensitiveCase{"a = 'x\ny';", L::JavaScript, true}, SensitiveCase{"a = 'x\u2028y';", L::JavaScript, true},
        SensitiveCase{"a = 'it\\'s';\nb = 1;", L::JavaScript, false},
        SensitiveCase{"a = 'unterminated", L::JavaScript, false},
        SensitiveCase{"a = \"x\\", L::JavaScript, false},
        // comments
        SensitiveCase{"/* one\ntwo */", L::JavaScript, true}, SensitiveCase{"/* one */\nx();", L::JavaScript, false},
        SensitiveCase{"// it's fine\nx();", L::JavaScript, false},
        SensitiveCase{"/* open to the end", L::JavaScript, false},
        // template literals
        SensitiveCase{"`a ${b + c} d`;\nx();", L::JavaScript, false},
        SensitiveCase{"`one\ntwo`", L::JavaScript, true}, SensitiveCase{"`a\\\nb`", L::JavaScript, true},
        SensitiveCase{"`a ${b +\nc}`", L::JavaScript, true}, SensitiveCase{"`a ${b // c\n}`", L::JavaScript, true},
        SensitiveCase{"`a ${`b`}`", L::JavaScript, true}, SensitiveCase{"`a ${'b'} ${{c: 1}.c}`", L::JavaScript, false},
        SensitiveCase{"`a ${'b\nc'}`", L::JavaScript, true}, SensitiveCase{"`a ${b", L::JavaScript, true},
        SensitiveCase{"`a ${/* x */ b}`", L::JavaScript, false},
        SensitiveCase{"`a ${/* x\n */ b}`", L::JavaScript, true},
        SensitiveCase{"`a ${/\"/.test(b)}`", L::JavaScript, false},
        SensitiveCase{"`a ${b / c} \"`", L::JavaScript, true},
        // regular expressions and divisions
        SensitiveCase{"x = a / b;\ny = c;", L::JavaScript, false},
        SensitiveCase{"x = a / b + 'c';", L::JavaScript, true},
        SensitiveCase{"x = /'/.test(a);", L::JavaScript, false},
        SensitiveCase{"return /'/.test(a);", L::JavaScript, false},
        SensitiveCase{"x = a.return / 2 + '\\'';", L::JavaScript, true},
        SensitiveCase{"x = a.#return / 2 + '\\'';", L::JavaScript, true},
        SensitiveCase{"x = /[/'\\]]/;", L::JavaScript, false}, SensitiveCase{"x = /a\\/'/g;", L::JavaScript, false},
        SensitiveCase{"x = /ab\n'c\nd'", L::JavaScript, true},
        SensitiveCase{"x = a++ / 2 + 'c';", L::JavaScript, true},
        SensitiveCase{"x = 1.5e3 / 2 + 'c';", L::JavaScript, true},
        SensitiveCase{"if (a) /'/.test(b);", L::JavaScript, true},
        SensitiveCase{"x = a\n/ b; y = 'c';", L::JavaScript, true},
        SensitiveCase{"x = a\n/ b;\ny = 'c';", L::JavaScript, false}, SensitiveCase{"x = a /", L::JavaScript, false},
        SensitiveCase{"typeof /'/", L::JavaScript, false}, SensitiveCase{"typeofx /'/", L::JavaScript, true},
        // line terminators of JavaScript only
        SensitiveCase{"/* a\u2029b */", L::JavaScript, true}));

// In CSS a backslash before a line break is sensitive even outside a string, whereas a hex escape
// is not. Slashes, backticks and U+2028 have no special role here, so the same characters that
// matter in JavaScript give false.
INSTANTIATE_TEST_SUITE_P(
    Css, WhitespaceSensitiveToken,
    ::testing::Values(SensitiveCase{"", L::Css, false}, SensitiveCase{"a { color: red; }\nb { margin: 0; }", L::Css, false},
                      SensitiveCase{"a::before { content: 'x\ny'; }", L::Css, true},
                      SensitiveCase{"a::before { content: 'x\\\ny'; }", L::Css, true},
                      SensitiveCase{"a::before { content: \"x\\\"y\"; }", L::Css, false},
                      SensitiveCase{"a { b: c \\\n d }", L::Css, true}, SensitiveCase{"a { b: \\31 x }", L::Css, false},
                      SensitiveCase{"/* one\ntwo */", L::Css, true}, SensitiveCase{"/* one */ a {}", L::Css, false},
                      SensitiveCase{"a { width: calc(1px / 2); content: '/' }", L::Css, false},
                      SensitiveCase{"a { content: '\u2028' }", L::Css, false},
                      SensitiveCase{"a { content: `x\ny` }", L::Css, false},
                      SensitiveCase{"a { b: c }\\", L::Css, false}));

// Every value but JavaScript reads as CSS.
TEST(WhitespaceSensitiveToken, AlternateReadsAsCss) {
  EXPECT_FALSE(has_whitespace_sensitive_token("a { content: `x\ny` }", L::Alternate));
}

TEST(ScanQuotedToken, ReportsWhereTheTokenEnds) {
  // The quotes open at offsets 4, 11 and 24 of 26 characters. The end is one past the closing
  // quote, so 'ab' ends at 8 and the template literal at 21, with the quotes inside its
  // substitution skipped. An unclosed token, or a start already at the end, gives the text's size.
  const std::u32string text = U"x = 'ab' + `c${'d'}e` + \"f";
  EXPECT_EQ(scan_quoted_token(text, 4, U'\'', true).end, 8u);
  const QuotedToken literal = scan_quoted_token(text, 11, U'`', true);
  EXPECT_FALSE(literal.sensitive);
  EXPECT_EQ(literal.end, 21u);
  EXPECT_EQ(scan_quoted_token(text, 24, U'"', true).end, text.size());
  EXPECT_EQ(scan_quoted_token(text, text.size(), U'"', true).end, text.size());
}

TEST(ScanQuotedToken, LineTerminatorsDependOnTheLanguage) {
  // The last argument selects the JavaScript line terminators, which include U+2028.
  const std::u32string text = U"'a\u2028b'";
  EXPECT_TRUE(scan_quoted_token(text, 0, U'\'', true).sensitive);
  EXPECT_FALSE(scan_quoted_token(text, 0, U'\'', false).sensitive);
}

// A long line of divisions stays linear: the rest-of-line search is not repeated per slash.
TEST(WhitespaceSensitiveToken, LongLinesOfDivisions) {
  // The line grows to 800,005 characters. Searching to its end from each of the 200,000 slashes
  // would take tens of billions of steps.
  std::string text = "x = a";
  for (int i = 0; i < 200000; ++i) text += " / a";
  EXPECT_FALSE(has_whitespace_sensitive_token(text, L::JavaScript));
  // The only quote stands at the very end, so the search has to cover the whole line to find it.
  EXPECT_TRUE(has_whitespace_sensitive_token(text + " + 'q'", L::JavaScript));
}

struct NormalizeCase {
  std::string text;
  std::string expected;
};

class NormalizeEmbeddedBody : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeEmbeddedBody, Normalizes) { EXPECT_EQ(normalize_embedded_body(GetParam().text), GetParam().expected); }

// Line endings become newlines, blank lines at both edges go, and the smallest indentation of the
// nonblank lines is removed. A tab counts as one character, so a tab against two spaces removes
// one. Inner blank lines do not lower the minimum and lose at most that much: with an indentation
// of 2, six spaces become four, while a single space under an indentation of 4 stays. A vertical
// tab is not indentation.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeEmbeddedBody,
                         ::testing::Values(NormalizeCase{"\r\n  a\r\n    b\r\n", "a\n  b"}, NormalizeCase{"\n\n\n", ""},
                                           NormalizeCase{"", ""}, NormalizeCase{"  a\n\n  b", "a\n\nb"},
                                           NormalizeCase{"\ta\n  b", "a\n b"},
                                           NormalizeCase{"    a\n \n    b", "a\n \nb"},
                                           NormalizeCase{"\n  \t\n    x\n      y\n  \f \n", "x\n  y"},
                                           NormalizeCase{"\r  a\r  b\r", "a\nb"},
                                           NormalizeCase{"  a\n      \n  b", "a\n    \nb"},
                                           NormalizeCase{"\v a", "\v a"}, NormalizeCase{"  \u00e9\n   x", "\u00e9\n x"}));

struct SentinelCase {
  std::string text;
  L language;
  bool expected;
};

class PositionSensitiveSentinel : public ::testing::TestWithParam<SentinelCase> {};

TEST_P(PositionSensitiveSentinel, AtTheStart) {
  EXPECT_EQ(has_position_sensitive_sentinel(GetParam().text, GetParam().language), GetParam().expected);
}

// The charset rule is matched in any case but only in CSS and only at the first byte, the #! line
// only in JavaScript, and the byte order mark in both. The mark is a separate literal because a
// following letter a would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Cases, PositionSensitiveSentinel,
                         ::testing::Values(SentinelCase{"@ChArSeT \"utf-8\";", L::Css, true},
                                           SentinelCase{"@charset \"utf-8\";", L::JavaScript, false},
                                           SentinelCase{"@charset", L::Css, true}, SentinelCase{"@charse", L::Css, false},
                                           SentinelCase{" @charset", L::Css, false},
                                           SentinelCase{"#!/usr/bin/env node", L::JavaScript, true},
                                           SentinelCase{"#!x", L::Css, false},
                                           SentinelCase{"\xEF\xBB\xBF" "a {}", L::Css, true},
                                           SentinelCase{"\xEF\xBB\xBF" "x()", L::JavaScript, true},
                                           SentinelCase{"x()", L::JavaScript, false}));

}  // namespace
}  // namespace template_formatter
