/*
 * Drives the scanner alone, without a parser, and checks how text is cut into tokens. scan() pulls
 * tokens until the end token and gathers them with their values and the error flag, and the tests
 * compare those. Regular expressions take a separate path: a slash is first read as an operator,
 * and the caller then asks for it to be read again as a pattern. Errors are not returned by the
 * scanner but recorded in the FirstError handed to it, so a test looks at the flag after scanning.
 */
#include "javascript_syntax/scanner/scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using javascript_syntax::FirstError;
using javascript_syntax::Scanner;
using javascript_syntax::Token;
using javascript_syntax::TokenKind;

struct Scanned {
  std::vector<Token> tokens;  // up to the end token, which is left out
  // One entry per token, at the same index: the decoded name for identifiers, private names and
  // keywords, the source slice for the rest.
  std::vector<std::string> values;
  bool failed = false;
};

Scanned scan(std::string_view text) {
  FirstError error;
  javascript_syntax::DecodedNames decoded;
  Scanner scanner(text, error, decoded);
  Scanned out;
  // Stops only at the end token, not at an error, so the scanner has to reach its end after a
  // failure as well, or this would never finish.
  for (Token token = scanner.next(); token.kind != TokenKind::end; token = scanner.next()) {
    out.tokens.push_back(token);
    const bool named = token.kind == TokenKind::identifier || token.kind == TokenKind::private_name ||
                       javascript_syntax::is_identifier_name(token.kind);
    // Copied into a string, because the scanner and the decoded names it was given are gone once
    // scan() returns.
    out.values.emplace_back(named ? scanner.name_value(token)
                                : text.substr(token.start, token.end - token.start));
  }
  out.failed = error.failed;
  return out;
}

struct LineBreakCase {
  const char* text;
  bool line_break;  // before the second token
};

class LineBreaks : public testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreaks, BeforeTheSecondToken) {
  Scanned scanned = scan(GetParam().text);
  ASSERT_FALSE(scanned.failed) << GetParam().text;
  // Exactly two tokens, so that index 1 exists and neither a comment nor a `#!` line has produced
  // a token of its own. In the row with `#!` the break stands before `a`, hence false for `b`.
  ASSERT_EQ(scanned.tokens.size(), 2u) << GetParam().text;
  EXPECT_EQ(scanned.tokens[1].line_break_before, GetParam().line_break) << GetParam().text;
}

// Line terminators are LF, CR, CRLF, U+2028 and U+2029; a line comment ends at any of them; a
// block comment counts as a line break when it holds one.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreaks,
    testing::Values(LineBreakCase{"a b", false}, LineBreakCase{"a\nb", true}, LineBreakCase{"a\rb", true},
                    LineBreakCase{"a\r\nb", true}, LineBreakCase{"a\u2028b", true}, LineBreakCase{"a\u2029b", true},
                    LineBreakCase{"a\t\v\f\u00A0\uFEFF\u1680\u2000\u200A\u202F\u205F\u3000b", false},
                    LineBreakCase{"a // c\nb", true}, LineBreakCase{"a // c\u2028b", true},
                    LineBreakCase{"a // c\rb", true}, LineBreakCase{"a /* c */ b", false},
                    LineBreakCase{"a /* \n */ b", true}, LineBreakCase{"a /*\u2029*/ b", true},
                    LineBreakCase{"a /**/ /* \r */ b", true}, LineBreakCase{"#!/bin/node\na b", false}));

TEST(Scanner, WhiteSpaceIsOnlyTheLanguagesOwn) {
  // U+180E, U+0085 and U+200B are not white space, and `#!` stands only at the very start.
  for (std::string_view text : {"a\u180Eb", "a\u0085b", "a\u200Bb", " #!x", "a\n#!b", "a /* b", "a /*/"}) {
    EXPECT_TRUE(scan(text).failed) << text;
  }
  EXPECT_EQ(scan("a<!--b").tokens.size(), 5u);  // no HTML-like comments in modules: `a < ! -- b`
}

TEST(Scanner, StringEscapes) {
  // A backslash before a line break continues the string, with CRLF taken as one break. U+2028 and
  // U+2029 may also stand bare in a string, unlike LF and CR, which fail below.
  for (std::string_view text : {R"('\x41\u0041\u{1F600}\u{10FFFF}\0\n\'\"\\\q')", "'a\\\nb'", "'a\\\r\nb'", "'a\\\rb'",
                                "'a\u2028b\u2029'", "'a\\\u2028b'", "\"\\0x\""}) {
    Scanned scanned = scan(text);
    EXPECT_FALSE(scanned.failed) << text;
    ASSERT_EQ(scanned.tokens.size(), 1u) << text;
    EXPECT_EQ(scanned.tokens[0].kind, TokenKind::string) << text;
  }
  for (std::string_view text : {"'\\1'", "'\\08'", "'\\8'", "'\\9'", "'\\x4'", "'\\u{110000}'", "'\\u{}'", "'\\u12'",
                                "'a\nb'", "'a\rb'", "'a", "'\\"}) {
    EXPECT_TRUE(scan(text).failed) << text;
  }
}

TEST(Scanner, TemplateEscapesOnlyMarkTheToken) {
  // A tagged template may hold escapes that are invalid elsewhere, and the scanner cannot know
  // whether there is a tag. It marks the token and leaves the verdict to its user; only a missing
  // end is an error here.
  for (std::string_view text : {"`\\1`", "`\\x`", "`\\u{`", "`\\08`", "`\\u{110000}`"}) {
    Scanned scanned = scan(text);
    ASSERT_FALSE(scanned.failed) << text;
    EXPECT_TRUE(scanned.tokens[0].bad_escape) << text;
  }
  Scanned good = scan("`a\nb\\u{1F600}\\0 ${");
  ASSERT_FALSE(good.failed);
  EXPECT_EQ(good.tokens[0].kind, TokenKind::template_head);
  EXPECT_FALSE(good.tokens[0].bad_escape);
  EXPECT_TRUE(scan("`abc").failed);
}

TEST(Scanner, NamesAndKeywords) {
  Scanned scanned = scan("\\u0061 \\u{62}c i\\u0066 if \u309B \u0E33 a\u200C x$_1 \\u{1E5D0}");
  ASSERT_FALSE(scanned.failed);
  ASSERT_EQ(scanned.tokens.size(), 9u);
  EXPECT_EQ(scanned.values[0], "a");
  EXPECT_TRUE(scanned.tokens[0].escaped);
  EXPECT_EQ(scanned.values[1], "bc");
  // An escaped keyword is a name that spells the keyword, never the keyword itself.
  EXPECT_EQ(scanned.tokens[2].kind, TokenKind::identifier);
  // `word` keeps which keyword the escaped name spells, so a parser can still refuse it where that
  // word is reserved.
  EXPECT_EQ(scanned.tokens[2].word, TokenKind::kw_if);
  EXPECT_EQ(scanned.tokens[3].kind, TokenKind::kw_if);
  for (std::string_view text : {"a\\u", "\\u0030", "a\\u{110000}", "\\u{}", "a\\x61", "#", "# a", "\\uD800"}) {
    EXPECT_TRUE(scan(text).failed) << text;
  }
  Scanned private_name = scan("#\\u{6F}");
  ASSERT_FALSE(private_name.failed);
  EXPECT_EQ(private_name.tokens[0].kind, TokenKind::private_name);
  EXPECT_EQ(private_name.values[0], "#o");  // interned by its value, escapes decoded
}

TEST(Scanner, Numbers) {
  for (std::string_view text : {"0", "1_000", "0x1F", "0X1_f", "0o17", "0b1", "1e-3", "1E+3_0", ".5", "5.", "5.e3",
                                "10n", "0n", "0x1n", "1.5", "0.0"}) {
    Scanned scanned = scan(text);
    EXPECT_FALSE(scanned.failed) << text;
    // A single token shows that the literal was read whole: `1.5` split into `1` and `.5` would
    // not fail, but would count two.
    EXPECT_EQ(scanned.tokens.size(), 1u) << text;
  }
  // A separator needs a digit on both sides and may not follow a leading zero, a BigInt takes no
  // fraction or exponent, and no name may touch the end of a number, as in `3in`.
  for (std::string_view text : {"0777", "08", "0_1", "1__0", "1_", "0x_1", "0x", "0b2", "1.5n", "1e3n", "01n", "3in",
                                "1.a", "1e", "1e_1", "1._5", "1_.5", "0o8"}) {
    EXPECT_TRUE(scan(text).failed) << text;
  }
}

TEST(Scanner, RegularExpressionsAreReadAgainFromTheSlash) {
  auto regexp = [](std::string_view text) {
    FirstError error;
    javascript_syntax::DecodedNames decoded;
    Scanner scanner(text, error, decoded);
    Token slash = scanner.next();
    // Reading starts over at the start of the slash token, not after it. That matters for `/=a/`,
    // where the longest operator is `/=` and the pattern would otherwise lose its `=`.
    Token token = scanner.regexp_at(slash);
    return error.failed ? std::string("error") : std::string(text.substr(token.start, token.end - token.start));
  };
  EXPECT_EQ(regexp("/a/g.test"), "/a/g");
  EXPECT_EQ(regexp("/[/]/"), "/[/]/");
  EXPECT_EQ(regexp("/\\//"), "/\\//");
  EXPECT_EQ(regexp("/=a/"), "/=a/");
  // Flags are checked too: `gg` repeats one, `uv` joins two that exclude each other, and `x` is
  // unknown. `/(/` ends properly but its pattern is invalid.
  for (std::string_view text : {"/a\n/", "/a\u2028/", "/a", "/[/", "/a/\\u0067", "/a/gg", "/a/uv", "/a/x", "/(/"}) {
    EXPECT_EQ(regexp(text), "error") << text;
  }
}

}  // namespace
