// Hostile input: every parser result is a tree or a syntax error, never a crash, and every
// walk over an accepted tree finishes (these run under the sanitizers too).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "python_syntax/debug_form.h"
#include "python_syntax/parser.h"
#include "python_syntax/printer.h"
#include "unicode/utf8.h"

namespace python_syntax {
namespace {

std::string repeated_piece(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// Parses, and walks what was accepted; reports whether the text was accepted.
bool survives(std::string_view text) {
  const auto tree = parse_expression(text);
  if (!tree) {
    const ByteRange range = tree.error().range;
    EXPECT_LE(range.start, range.end);
    EXPECT_LE(range.end, text.size());
    if (unicode::is_valid_utf8(text)) {
      EXPECT_TRUE(unicode::is_char_boundary(text, range.start) && unicode::is_char_boundary(text, range.end)) << text;
    }
    return false;
  }
  const std::string printed = print_expression(*tree).value();
  EXPECT_TRUE(parse_expression(printed).has_value()) << printed.substr(0, 200);
  EXPECT_FALSE(debug_form(*tree, tree->root).empty());
  return true;
}

TEST(HostileInput, DeepNestingIsASyntaxErrorForEveryConstruct) {
  constexpr std::size_t kDeep = 100000;
  for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
           {"(", ")"}, {"[", "]"}, {"{", "}"}, {"-(", ")"}, {"not (", ")"}, {"await ", ""}, {"lambda: (", ")"},
           {"f(", ")"}, {"a[", "]"}, {"(yield ", ")"}, {"*[", "]"},
           {"f'{", "}'"}, {"[x for x in ", "]"}, {"{a: ", "}"}, {"lambda x=", ": 0"}, {"(x := ", ")"},
           {"(", ").a"}, {"-x ** ", ""}, {"a if (b) else (", ")"}, {"lambda: a if b else ", ""}}) {
    EXPECT_FALSE(survives(repeated_piece(open, kDeep) + "x" + repeated_piece(close, kDeep))) << open << "x" << close;
  }
}

// Chains are one level of nesting however long they are, as in Python, whose tokenizer counts
// only brackets: unary operations, attributes, calls and subscripts, lambdas, powers and
// conditionals on the right.
TEST(HostileInput, LongChainsAreAccepted) {
  constexpr std::size_t kLong = 100000;
  for (const auto& [open, close] : std::vector<std::pair<std::string, std::string>>{
           {"-", ""}, {"not ", ""}, {"~+-", ""}, {"lambda: ", ""}, {"lambda a, *b, c=1: ", ""},
           {"", ".a"}, {"", "(x)"}, {"", "[0]"}, {"", ".a(b)[c:d]"}, {"2 ** ", ""}, {"", " ** x"},
           {"a if b else ", ""}, {"a if b.c else d.e if f(g) else ", ""}}) {
    EXPECT_TRUE(survives(repeated_piece(open, kLong) + "x" + repeated_piece(close, kLong))) << open << "x" << close;
  }
  EXPECT_TRUE(survives(repeated_piece("not ", kLong) + repeated_piece("-", kLong) + "x"));
  // A parenthesised link nests: -(-(x)) is two levels, and so is x(y(z)).
  EXPECT_TRUE(survives(repeated_piece("-(", 150) + repeated_piece("-", kLong) + "x" + repeated_piece(")", 150)));
  EXPECT_FALSE(survives(repeated_piece("not (", 150) + repeated_piece("lambda: a if b else ", 700) + "x" + repeated_piece(")", 150)));
  EXPECT_TRUE(survives(repeated_piece("(", 150) + repeated_piece("a if b else ", kLong) + "x" + repeated_piece(")", 150)));
  EXPECT_FALSE(survives(repeated_piece("-x ** ", 800) + "x"));  // a signed exponent nests
  EXPECT_FALSE(survives("x" + repeated_piece("(y", 250) + repeated_piece(")", 250)));
}

TEST(HostileInput, NestingJustBelowTheLimitIsAccepted) {
  EXPECT_TRUE(survives(repeated_piece("(", 200) + "x" + repeated_piece(")", 200)));
  EXPECT_TRUE(survives(repeated_piece("[", 200) + "x" + repeated_piece("]", 200)));
  EXPECT_FALSE(survives(repeated_piece("[", 201) + "x" + repeated_piece("]", 201)));
  EXPECT_TRUE(survives(repeated_piece("-", 150) + "x"));
  EXPECT_TRUE(survives("x" + repeated_piece(" + x", 150)));
  EXPECT_TRUE(survives(repeated_piece("f'{", 60) + "x" + repeated_piece("}'", 60)));
}

// An operator chain is one level of nesting however long it is; its operands still nest.
TEST(HostileInput, LongOperatorChainsAreAccepted) {
  constexpr std::size_t kLong = 100000;
  EXPECT_TRUE(survives("x" + repeated_piece(" + x", kLong)));
  EXPECT_TRUE(survives("x" + repeated_piece(" - x + x", kLong)));
  EXPECT_TRUE(survives("x" + repeated_piece(" * x @ x // x", kLong)));
  EXPECT_TRUE(survives("x" + repeated_piece(" | x", kLong) + repeated_piece(" & x", kLong)));
  EXPECT_TRUE(survives(repeated_piece("(", 150) + "x" + repeated_piece(" + x", kLong) + repeated_piece(")", 150)));
  EXPECT_TRUE(survives("x" + repeated_piece(" + x * x - (x << x)", kLong / 4)));
  // Parentheses around a link end the chain: (x + x) + x nests once more.
  EXPECT_TRUE(survives(repeated_piece("lambda x=", 1300) + "x" + repeated_piece(" + x", 200) + repeated_piece(": 0", 1300)));
  EXPECT_FALSE(survives(repeated_piece("lambda x=", 1300) + repeated_piece("(", 200) + "x" + repeated_piece(" + x)", 200) +
                        repeated_piece(" + x", 300) + repeated_piece(": 0", 1300)));
  EXPECT_FALSE(survives("x" + repeated_piece(" + (x", 250) + repeated_piece(")", 250)));
}

// Parses and prints only: a megabyte is slow to walk three times under the sanitizers.
bool accepts_and_prints(std::string_view text) {
  const auto tree = parse_expression(text);
  return tree.has_value() && !print_expression(*tree).value().empty();
}

TEST(HostileInput, MegabyteExpressions) {
  constexpr std::size_t kCount = 250000;  // about 1 MB of source each
  EXPECT_TRUE(accepts_and_prints("[" + repeated_piece("1, ", kCount) + "]"));
  EXPECT_TRUE(accepts_and_prints("f(" + repeated_piece("a=1, ", kCount / 2) + ")"));
  EXPECT_TRUE(accepts_and_prints(repeated_piece("'ab' ", kCount)));
  EXPECT_TRUE(accepts_and_prints("'" + std::string(1 << 20, 'a') + "'"));
  EXPECT_TRUE(accepts_and_prints("f'" + repeated_piece("{x}", kCount) + "'"));
  EXPECT_TRUE(accepts_and_prints("a" + repeated_piece(" or a", kCount)));
  EXPECT_TRUE(accepts_and_prints(std::string(1 << 20, 'x')));
  EXPECT_TRUE(accepts_and_prints(repeated_piece("(\n", 100) + repeated_piece("# comment\n", kCount / 2) + "x" + repeated_piece(")", 100)));
  EXPECT_TRUE(accepts_and_prints(repeated_piece("x + ", kCount) + "x"));
  EXPECT_TRUE(accepts_and_prints(repeated_piece("-", 1 << 20) + "x"));
  EXPECT_FALSE(accepts_and_prints(repeated_piece("(", 1 << 20)));
}

TEST(HostileInput, EveryTruncationOfValidExpressions) {
  const std::vector<std::string> sources = {
      "lambda a, b=1, /, c=2, *d, e, f=3, **g: [x async for x, *y in z if x if (w := y)]",
      "(f'a{x!r:>{w}.{p}}b{{}}', t'{y=}') if not a < b is not c else {**d, 'k': (yield from e)}",
      "obj.attr[1:2, ::3, *rest](*args, key=value, **kwargs) ** -2 // 0x_FF @ 1.5e-3j",
      "(f\"{d[\"k\"]}{f'{x # c\n}'}\", rb'\\x00', u'\\N{BULLET}\\ud800' '''a\r\nb''')",
      "(\n  a,  # comment\r\n  *b,\n) + \\\n [c for (c, d) in e] + {f for f in g} + {h: i for h in j}",
  };
  for (const std::string& source : sources) {
    ASSERT_TRUE(survives(source)) << source;
    for (std::size_t length = 0; length < source.size(); ++length) survives(source.substr(0, length));
  }
}

TEST(HostileInput, RandomBytes) {
  std::mt19937 random(12345);
  const std::string alphabet = "()[]{}:,.;=+-*/%<>!~^&|@'\"#\\ \n\r\tabfrtuxy0123456789_\xC3\xA9\x80\xFF";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    survives(text);
  }
}

}  // namespace
}  // namespace python_syntax
