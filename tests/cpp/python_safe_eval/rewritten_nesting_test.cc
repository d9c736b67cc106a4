// The nesting measured on a parsed expression against the brackets of its printed rewrite.
#include "python_safe_eval/rewritten_nesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "python_safe_eval/sandbox_rewrite.h"
#include "python_syntax/parser.h"
#include "python_syntax/printer.h"

namespace python_safe_eval {
namespace {

// Builds the deep sources of these tests: "-" three times gives "---", and zero times gives an
// empty string.
std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The deepest bracket nesting of printed Python, its string literals skipped.
std::uint32_t printed_brackets(std::string_view text) {
  std::uint32_t depth = 0;
  std::uint32_t deepest = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      // Skips to the matching quote, stepping over an escaped character so that an escaped quote
      // does not end the string. Brackets inside string literals would otherwise be counted.
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
    } else if (c == '(' || c == '[' || c == '{') {
      // The depth goes up before the comparison, so "f(x[1])" gives 2.
      deepest = std::max(deepest, ++depth);
    } else if (c == ')' || c == ']' || c == '}') {
      // The count is unsigned and relies on the printer's brackets being balanced; a stray closing
      // one would wrap it round.
      --depth;
    }
  }
  return deepest;
}

// Pairs the nesting predicted from the parsed tree with the one counted in the printed rewrite of
// the same tree.
struct Measured {
  RewrittenNesting measured;
  std::uint32_t printed = 0;
};

// Predicts first and rewrites afterwards: the rewrite changes the tree in place, and the printing
// at the end shows the sandboxed form. Measuring after the rewrite would look at a different tree.
Measured measure(std::string_view text) {
  auto tree = python_syntax::parse_expression(text);
  EXPECT_TRUE(tree.has_value()) << text;
  if (!tree) return {};
  Measured result{measure_rewritten_nesting(*tree)};
  const auto outline = check_rewritten_nesting(*tree);
  EXPECT_TRUE(outline.has_value()) << text;
  // The rewrite takes the outline made by the check just before. If that check failed, which is
  // already reported, an empty outline stands in so that the call can still be made.
  EXPECT_TRUE(rewrite_for_sandbox(*tree, 0, outline.value_or(RewriteOutline{})).has_value()) << text;
  result.printed = printed_brackets(python_syntax::print_expression(*tree).value());
  return result;
}

// Every bracket of the printed rewrite is counted; a name that stays a name (a lambda
// parameter, a comprehension variable) counts as the helper call it would otherwise be.
TEST(RewrittenNesting, BracketsAreThoseOfThePrintedRewrite) {
  const std::string sources[] = {
      "x",
      "a.b.c",
      "f(x)(y)[1:2]",
      "a[1, 2:3]",
      "[x, (y, z), {1: {2}}]",
      "-(a + b) * c ** -d",
      "(a or b) and not (c if d else e)",
      "f'{x:{y:{z}}}' + t'{x!r:>{w}}'",
      "(lambda q: q + x)(1)",
      "[y for y in ys if y]",
      "(x := 1) + f(*a, k=(y := 2), **kw)",
      repeated("a.", 150) + "b",
      repeated("f(", 120) + repeated(")", 120),
      repeated("[", 90) + "x" + repeated("]", 90),
      repeated("-", 500) + "x",
      "x" + repeated(" + x", 1000),
      repeated("lambda: ", 100) + "x",
      repeated("(x if y else ", 60) + "z" + repeated(")", 60),
  };
  for (const std::string& source : sources) {
    const Measured result = measure(source);
    // The prediction may not fall below the real count, or a text that nests too deeply could pass
    // the limit. Above it, a slack of two is allowed for names that stay plain names.
    EXPECT_GE(result.measured.brackets, result.printed) << source;
    EXPECT_LE(result.measured.brackets, result.printed + 2) << source;
  }
}

TEST(RewrittenNesting, ParserLevelsAndHeightGrowWithTheNesting) {
  const RewrittenNesting unary = measure_rewritten_nesting(*python_syntax::parse_expression(repeated("-", 700) + "x"));
  // Unary operators add no brackets. The two come from the name at the bottom, which becomes a
  // helper call with a tuple for its range: variable(context, source, (0, 3), 'x').
  EXPECT_EQ(unary.brackets, 2u);
  EXPECT_GE(unary.height, 703u);
  EXPECT_GE(unary.parser_levels, 700u);
  const RewrittenNesting chain = measure_rewritten_nesting(*python_syntax::parse_expression("x" + repeated(" + x", 700)));
  EXPECT_GE(chain.height, 703u);
  EXPECT_LT(chain.parser_levels, 200u);  // the parser reads a chain in a loop
}

TEST(RewrittenNesting, TooDeepIsRefusedAtTheDeepestPoint) {
  // Gives the refusal, or nothing when the nesting is accepted. A text that does not parse also
  // gives nothing, but is reported as a failure first.
  const auto refusal = [](const std::string& text) {
    auto tree = python_syntax::parse_expression(text);
    EXPECT_TRUE(tree.has_value()) << text;
    if (!tree) return std::optional<python_syntax::SyntaxError>();
    const auto checked = check_rewritten_nesting(*tree);
    return checked ? std::nullopt : std::optional(checked.error());
  };
  // The limit of 200 counts brackets, not links: 180 links pass and 199 are refused, since the
  // name at the bottom opens brackets too.
  EXPECT_FALSE(refusal(repeated("a.", 180) + "b"));
  const auto attributes = refusal(repeated("a.", 199) + "b");
  ASSERT_TRUE(attributes);
  EXPECT_EQ(attributes->description,
            "Expression is nested too deeply: its sandboxed form would open more than 200 brackets");
  // The error points at the innermost operand, here the leading a, and not at the whole chain.
  EXPECT_EQ(attributes->range, (python_syntax::ByteRange{0, 1}));
  const auto chain = refusal("x" + repeated(" + y", 1600));
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->description, "Expression is nested too deeply: its sandboxed form would be more than 1500 levels deep");
  // Additions group to the left, so the first x is the deepest operand of the chain.
  EXPECT_EQ(chain->range, (python_syntax::ByteRange{0, 1}));
  // The same 180 calls are accepted with 300 minus signs and refused with 900, for a third reason:
  // the load on Python's parser, which grows with calls and operators together.
  EXPECT_FALSE(refusal(repeated("f(", 180) + repeated("-", 300) + "x" + repeated(")", 180)));
  const auto mixed = refusal(repeated("f(", 180) + repeated("-", 900) + "x" + repeated(")", 180));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->description, "Expression is nested too deeply: its sandboxed form would be too complex for Python's parser");
  EXPECT_FALSE(refusal("[" + repeated("x, ", 5000) + "x]"));  // wide is fine
}

}  // namespace
}  // namespace python_safe_eval
