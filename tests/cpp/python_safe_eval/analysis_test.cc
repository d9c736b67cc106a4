/*
 * Feeds Python expressions to the sandbox analysis and checks what comes back: the names read and
 * assigned, the comments, the rewritten tree in printed form, or the text of the refusal. Most
 * tests go through two helpers, one that expects success and one that expects an error. Positions
 * are given in the caller's own text, although the expression is parsed inside wrapping
 * parentheses, so many cases probe that shift. The later tests compare the full transformation
 * with the rewrite alone and call the wrapped parse directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "python_safe_eval/transformer.h"
#include "python_syntax/printer.h"

namespace python_safe_eval {
namespace {

// For sources that must be accepted. A refusal is reported as a test failure with its message, and
// an empty result is returned so that the calling test can go on without reading a missing value.
SafeEvalResult analyse(std::string_view source) {
  auto result = transform_expression_source(source);
  EXPECT_TRUE(result.has_value()) << source << ": " << (result ? "" : result.error().message);
  return result ? std::move(*result) : SafeEvalResult{};
}

// The counterpart for sources that must be refused. An unexpected success is reported and gives an
// empty string, which then fails the caller's comparison as well.
std::string error_of(std::string_view source) {
  auto result = transform_expression_source(source);
  EXPECT_FALSE(result.has_value()) << source;
  return result ? std::string() : result.error().message;
}

// Shortens the expected values. The order is start byte, end byte (exclusive), then line and
// column, both counted from 1: the y of "x + y" is 4, 5, 1, 5.
NameOccurrence at(std::string name, std::uint64_t start, std::uint64_t end, std::uint64_t line, std::uint64_t column) {
  return {std::move(name), start, end, line, column};
}

TEST(Analysis, NamesCarryByteOffsetsAndCharacterColumns) {
  // Occurrences are not merged: x is listed twice, in source order.
  EXPECT_EQ(analyse("x + y + x").referenced,
            (std::vector{at("x", 0, 1, 1, 1), at("y", 4, 5, 1, 5), at("x", 8, 9, 1, 9)}));
  // The first letter takes two bytes but one column, so x is at byte 5 and also in column 5, where
  // an ASCII name would have put it at byte 4.
  EXPECT_EQ(analyse("\xC3\xA9 + x").referenced, (std::vector{at("\xC3\xA9", 0, 2, 1, 1), at("x", 5, 6, 1, 5)}));
  // CR LF is one break, a lone CR is a break of its own.
  EXPECT_EQ(analyse("a +\r\nb").referenced, (std::vector{at("a", 0, 1, 1, 1), at("b", 5, 6, 2, 1)}));
  EXPECT_EQ(analyse("a +\rb +\n c").referenced,
            (std::vector{at("a", 0, 1, 1, 1), at("b", 4, 5, 2, 1), at("c", 9, 10, 3, 2)}));
}

TEST(Analysis, NamesKeepTheirWrittenForm) {
  // The helper reads the normalised identifier; the occurrence shows the text as written.
  const SafeEvalResult result = analyse("\xEF\xBD\x98 + 1");  // FULLWIDTH LATIN SMALL LETTER X
  EXPECT_EQ(result.referenced, (std::vector{at("\xEF\xBD\x98", 0, 3, 1, 1)}));
  // The range (0, 3) covers the three bytes as written, while the last argument is the plain x
  // that the identifier normalises to.
  EXPECT_EQ(python_syntax::print_expression(result.expression).value(), "variable(context, source, (0, 3), 'x') + 1");
}

TEST(Analysis, WalrusTargetsAreAssignedNotReferenced) {
  const SafeEvalResult result = analyse("y := a");
  EXPECT_EQ(result.assigned, (std::vector{at("y", 0, 1, 1, 1)}));
  EXPECT_EQ(result.referenced, (std::vector{at("a", 5, 6, 1, 6)}));
  // A walrus inside a comprehension still counts as an assignment of the whole expression. The two
  // targets are listed in source order, b at byte 2 and a at byte 27.
  const SafeEvalResult nested = analyse("[(b := x) for x in xs] + [(a := 1)]");
  EXPECT_EQ(nested.assigned, (std::vector{at("b", 2, 3, 1, 3), at("a", 27, 28, 1, 28)}));
}

TEST(Analysis, Comments) {
  const SafeEvalResult result = analyse("x # c");
  EXPECT_EQ(result.referenced, (std::vector{at("x", 0, 1, 1, 1)}));
  ASSERT_EQ(result.comments.size(), 1u);
  // Each comment is reported twice: whole includes the hash, content starts one byte and one
  // column later and keeps the leading blank.
  EXPECT_EQ(result.comments[0].whole, at("# c", 2, 5, 1, 3));
  EXPECT_EQ(result.comments[0].content, at(" c", 3, 5, 1, 4));

  const SafeEvalResult only = analyse("# note");
  ASSERT_EQ(only.comments.size(), 1u);
  EXPECT_EQ(only.comments[0].whole, at("# note", 0, 6, 1, 1));
  EXPECT_EQ(only.comments[0].content, at(" note", 1, 6, 1, 2));
  // With nothing but a comment there is no expression, and the result is the same empty tuple as
  // for an empty text.
  EXPECT_EQ(python_syntax::print_expression(only.expression).value(), "()");

  // Comments end before the line break, be it CR LF or a lone CR. The second one is a bare hash at
  // byte 17, so its content is the empty range 18..18.
  const SafeEvalResult lines = analyse("[a,  # first\r\n b,#\r c]");
  ASSERT_EQ(lines.comments.size(), 2u);
  EXPECT_EQ(lines.comments[0].whole, at("# first", 5, 12, 1, 6));
  EXPECT_EQ(lines.comments[1].whole, at("#", 17, 18, 2, 4));
  EXPECT_EQ(lines.comments[1].content, at("", 18, 18, 2, 5));
}

TEST(Analysis, HashesInsideStringsAreNoComments) {
  EXPECT_TRUE(analyse("'#' + \"a#\"").comments.empty());
  // The escaped quote must not end the string, or the hash after it would start a comment.
  EXPECT_TRUE(analyse(R"('it\'s # not')").comments.empty());
  // Two quotes in a row do not close a triple-quoted string.
  EXPECT_TRUE(analyse(R"('''a '' # b''')").comments.empty());
  // The reverse case: the two quotes are a complete empty string and not the start of a
  // triple-quoted one, so the hash does begin a comment.
  EXPECT_TRUE(analyse(R"(""  # after an empty string)").comments.size() == 1);
}

TEST(Analysis, CommentsInsideReplacementFields) {
  // The hash is inside a string nested in the replacement field, which reuses the quote of the
  // outer f-string.
  EXPECT_TRUE(analyse("f'{'#'}' + x").comments.empty());
  // In a replacement field a hash outside a nested string is a real comment that runs to the
  // newline, with offsets counted from the start of the whole text: the hash is at byte 7.
  const SafeEvalResult result = analyse("f'''{x # c\n}'''");
  ASSERT_EQ(result.comments.size(), 1u);
  EXPECT_EQ(result.comments[0].whole, at("# c", 7, 10, 1, 8));
  EXPECT_EQ(result.comments[0].content, at(" c", 8, 10, 1, 9));
}

TEST(Analysis, EmptyAndBlankTextsAreAnEmptyTuple) {
  for (std::string_view source : {"", "  ", "\n\r\n", "\t"}) {
    const SafeEvalResult result = analyse(source);
    EXPECT_TRUE(result.referenced.empty() && result.assigned.empty() && result.comments.empty());
    EXPECT_EQ(python_syntax::print_expression(result.expression).value(), "()");
  }
}

TEST(Analysis, TheWrapperParenthesesCannotBeClosedFromInside) {
  // A `)` that would close the wrapper's `(` is refused where it stands, in the analysis and in
  // the check mode alike; brackets of the caller's own, and any in strings or comments, are not.
  for (std::string_view source : {"a) + (b", ")(", "a)(b", "x)", "a)\n", "[a, (b)]) or (c"}) {
    const std::string error = error_of(source);
    // Texts such as "a) + (b" are balanced once wrapped and would parse as "(a) + (b)", so the
    // refusal has to come from the bracket check and not from the grammar.
    EXPECT_TRUE(error.starts_with("Parse error: unmatched ')' at byte range ")) << source << ": " << error;
    EXPECT_EQ(analyze_expression_source(source).error().message, error) << source;
  }
  EXPECT_EQ(error_of("a) or (b"), "Parse error: unmatched ')' at byte range 1..2: ')'");
  // The first closing bracket pairs with the one at byte 5; the second, at byte 8, meets the
  // parenthesis of the call.
  EXPECT_EQ(error_of("f(a, [b]]"), "Parse error: closing parenthesis ']' does not match opening parenthesis '('"
                                   " at byte range 8..9: ']'");
  // The results are ignored because analyse itself reports a failure when a source is refused.
  for (std::string_view source : {"(a) + (b)", "')' + x", "x # )", "f'{x})'", "((a))"}) analyse(source);
}

TEST(Analysis, LiteralsComeBackUnchanged) {
  const SafeEvalResult result = analyse("(1, 2.5, 3j, 'a', b'b', True, False, None, ...)");
  EXPECT_TRUE(result.referenced.empty() && result.assigned.empty());
  EXPECT_EQ(python_syntax::print_expression(result.expression).value(), "1, 2.5, 3j, 'a', b'b', True, False, None, ...");
}

TEST(Analysis, ParseErrorsAreRelativeToTheCallersText) {
  EXPECT_EQ(error_of("x = 1"), "Parse error: invalid syntax at byte range 2..3: '='");
  // On the wrapper's closing parenthesis: past the caller's text, so no snippet.
  EXPECT_EQ(error_of("1 +"), "Parse error: invalid syntax at byte range 4..5");
  EXPECT_TRUE(error_of("f(").starts_with("Parse error: "));
}

TEST(Analysis, RefusalsFailTheWholeAnalysis) {
  // The parse errors above are shifted back to the caller's text, but the ranges inside this node
  // dump are not: x is at 6..7 there and shows as 8..9.
  EXPECT_EQ(error_of("await x"),
            "Validation Error: Unsupported expression: Await { range: 2..9, value: Name { range: 8..9, id: \"x\" } }");
  EXPECT_EQ(error_of("[x async for x in y]"),
            "Validation Error: Async comprehensions are not allowed for security reasons");
  EXPECT_EQ(error_of("(lambda x: (x := 1))"), "SyntaxError: assignment expression cannot rebind lambda parameter 'x'");
}

TEST(Analysis, TheRewriteAloneGivesTheSameTreeAndRefusals) {
  for (std::string_view source : {"a.b(c)[d:e] + f'{g!r:>{h}}'", "[x for x in x if y]", "(w := v)", "", "x = 1",
                                  "await q", "[i for [i] in y]", "lambda context: x"}) {
    const auto full = transform_expression_source(source);
    const auto alone = rewrite_expression_source(source);
    // Must hold before the branches below, since each reads the value or the error of both
    // results.
    ASSERT_EQ(full.has_value(), alone.has_value()) << source;
    if (full) {
      EXPECT_EQ(python_syntax::print_expression(full->expression).value(), python_syntax::print_expression(*alone).value());
    } else {
      EXPECT_EQ(full.error(), alone.error());
    }
  }
}

TEST(WrappedParse, ErrorRangesLoseTheCallersOffset) {
  // A loop clause wrapped the way the template parser wraps it: ten bytes in front.
  const std::string clause = "x in";
  // The prefix "(None for " is ten bytes long, which is the offset passed below. The closing
  // parenthesis lands at byte 5 of the clause's own count, one past the newline, so the range 5..6
  // has no snippet.
  const std::string wrapped = "(None for " + clause + "\n)";
  const auto tree = parse_wrapped_expression(wrapped, clause, 10);
  ASSERT_FALSE(tree.has_value());
  EXPECT_EQ(tree.error().message, "Parse error: invalid syntax at byte range 5..6");

  const std::string bad = "x in y z";
  const auto with_snippet = parse_wrapped_expression("(None for " + bad + "\n)", bad, 10);
  ASSERT_FALSE(with_snippet.has_value());
  // Here the range lies inside the clause: byte 17 of the wrapped text becomes 7, and the snippet
  // is the z found there.
  EXPECT_EQ(with_snippet.error().message, "Parse error: invalid syntax. Perhaps you forgot a comma? at byte range 7..8: 'z'");

  const auto ok = parse_wrapped_expression("(None for x in y\n)", "x in y", 10);
  ASSERT_TRUE(ok.has_value());
  // On success the tree of the whole wrapped text is returned, so its root is the generator around
  // the clause.
  EXPECT_EQ((*ok)[ok->root].kind(), python_syntax::NodeKind::GeneratorExpression);
}

}  // namespace
}  // namespace python_safe_eval
