// The analysis without the rewrite must find exactly what the rewrite finds: the same names,
// comments and refusal, for every expression and every truncation of it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "python_safe_eval/transformer.h"

namespace python_safe_eval {
namespace {

// Each entry is also analysed at all its shorter lengths, so one long expression covers many
// broken ones: open brackets, half-finished strings, cut escapes. A new construct is best added as
// a full, valid or refused expression; its truncations come for free. Since cuts are made by byte,
// the entry with a non-ASCII name is cut inside a character too.
constexpr std::string_view kSources[] = {
    "row.month",
    "format_units(row.units) * 100 # units",
    "a.b(x)[1:2, ::k] if c else d",
    "f(*a, k=1, **kw) + {**a, b: c} - [x, *y]",
    "(y := a) + y",
    "lambda x=x, *a, k=k, **kw: (x, a, k, kw, z)",
    "[x for x in xs if x > k] + {k: v for k, v in d} + {s for s in t}",
    "[y for x in xs for y in x if y] + list(x for x in y)",
    "not a and b or -c < d <= e is not f",
    "f'a{{b}}{x!r:>{w}}' 'tail' + f'{x=}' + f'{y=:{z}}'",
    "t'{x} and {y!s:{w}.{p}}' + t'{z=}'",
    "f'{x:{y!r}\\x7b{z=:>3}}' + t'{x:{y=}}'",
    "f'{x:{y:{z}}}' + f'{x:{y=:\\x7b{z!r}}}' + t'{x:>{y:{w=}}}'",
    "f'{x:{y:{z}\\x7b}}' + f'{x:{y:{z}\\x7b\\x7d}}' + (await w)",
    "(await w) + f'{x:{y:{z}\\x7b\\x7d}}'",
    "f'{{}}{x}' + f'{y}'",
    "f'{x}' + f'{d[\"{}\"]=}'",
    "a) + (b",
    "'\\N{BULLET} #' + b'x' + 1_000.5e-3 + 2j + ... + None",
    // refusals, the last in walk order winning unless one stops the walk
    "await x",
    "(yield) + (yield from x)",
    "[x async for x in y]",
    "[i for [i, j] in pairs]",
    "[a for *a, b in c] + (await z)",
    "[(x := 1) for x in r]",
    "[[(x := 1) for y in r] for x in s]",
    "(lambda x: (x := 1))",
    "lambda *a: [(a := 1) for b in c]",
    "[(yield), await x]",
    "((x := 1) for x in y) + (await z)",
    "(await z) + [i for [i] in y]",
    "(a.b := 1)",
    // helpers under a lambda parameter or a comprehension variable of their own name
    "lambda context: x",
    "lambda source: 1 + a",
    "[f(x) for call in y]",
    "lambda attribute: a.b",
    "[f'{x}' for format in y]",
    "[f'{x:{y:{z}\\x7b}}' for format in q]",
    "[t'{x}' for interpolation in y]",
    "[t'{x}' for template in y]",
    "lambda subscript, slice: (a[1], a[1:2])",
    "lambda assign: (b := 1)",
    "lambda variable: x",
    "lambda \xEF\xBD\x83ontext: x",
    "[call for call in calls] + [variable for variable in x] + (lambda x=context: x)",
    "[t'{(v := 1)}{w}' for v in q]",
    // walruses in lambdas bind the lambda's locals; none in a comprehension's iterable
    "lambda: (y, (y := x)) + [(z := w) for w in y]",
    "lambda y: (lambda: (y := 1)) + (lambda: (context := 1))",
    "lambda: (variable := 1) + x",
    "[x for x in (y := z)] + [x for x in (lambda: (y := 1))()]",
};

// Compares the two entry points on one text. Both must accept or both must refuse; after a shared
// refusal the errors are compared and the function returns, because there are no values to read.
void expect_same_analysis(std::string_view source) {
  const auto checked = analyze_expression_source(source);
  const auto rewritten = transform_expression_source(source);
  ASSERT_EQ(checked.has_value(), rewritten.has_value()) << source;
  if (!checked) {
    EXPECT_EQ(checked.error(), rewritten.error()) << source;
    return;
  }
  EXPECT_EQ(checked->referenced, rewritten->referenced) << source;
  EXPECT_EQ(checked->assigned, rewritten->assigned) << source;
  EXPECT_EQ(checked->comments, rewritten->comments) << source;
}

TEST(CheckMode, FindsWhatTheRewriteFindsOnEveryTruncation) {
  for (std::string_view source : kSources) {
    // The bound is inclusive, so the run starts with the empty text and ends with the full one:
    // "row.month" gives ten texts, among them "row." with its dangling dot.
    for (std::size_t length = 0; length <= source.size(); ++length) expect_same_analysis(source.substr(0, length));
  }
}

// Dotted names are read without the parser; every text made of these pieces, up to four of
// them, must be analysed as the parser and the rewrite analyse it.
TEST(DottedNames, ReadAsTheParserReadsThem) {
  // Chosen to sit on the borders of a dotted name: hard keywords, the soft keyword match, a dunder
  // name, a digit, the kinds of blank, a non-ASCII letter, a comment and a bracketed name.
  constexpr std::string_view kPieces[] = {"a",  "b1",  "_x", "if", "None", "match", "__class__", "1",
                                          ".", " ",   "\t", "\n", "\xC3\xA9", "#c",  "(x)", "\f"};
  std::size_t dotted = 0;
  std::string text;
  // A lambda cannot call itself by name, so it receives itself as an argument. The return type is
  // written out because ASSERT_EQ returns without a value, and such a return leaves this one visit
  // only.
  const auto visit = [&](auto&& self, int depth) -> void {
    const auto checked = analyze_expression_source(text);
    const auto rewritten = transform_expression_source(text);
    ASSERT_EQ(checked.has_value(), rewritten.has_value()) << text;
    if (checked) {
      EXPECT_EQ(checked->referenced, rewritten->referenced) << text;
      EXPECT_EQ(checked->assigned, rewritten->assigned) << text;
      EXPECT_EQ(checked->comments, rewritten->comments) << text;
      // Counts texts that hold a dot and yield exactly one name, such as "a.b1", to show at the
      // end that enough real dotted names came up.
      dotted += text.find('.') != std::string::npos && checked->referenced.size() == 1;
    } else {
      EXPECT_EQ(checked.error(), rewritten.error()) << text;
    }
    // Sixteen pieces in sequences of zero to four make 69,905 visits, so one more level would
    // multiply the running time by about sixteen.
    if (depth == 4) return;
    for (std::string_view piece : kPieces) {
      // The text is shared by all levels of the recursion. Each level cuts it back to its old
      // length after the call, so the next piece is added to the same prefix.
      const std::size_t size = text.size();
      text += piece;
      self(self, depth + 1);
      text.resize(size);
    }
  };
  visit(visit, 0);
  EXPECT_GT(dotted, 100u);  // the fast reading was exercised
}

TEST(DottedNames, LongChainsAndBlanksAroundDots) {
  std::string chain = "a";
  for (int i = 0; i < 250; ++i) {
    // Alternates the blank before the dot and the blank after it: the first rounds give "a\t.c"
    // and then "a\t.c . b".
    chain += i % 2 ? " . b" : "\t.c";
    // A trailing blank lies outside the name, so it must change neither the result nor a refusal.
    EXPECT_EQ(analyze_expression_source(chain), analyze_expression_source(chain + " ")) << i;
    const auto rewritten = transform_expression_source(chain);
    // The chain grows to 250 links, past the 199 that the nesting tests see refused, so both
    // outcomes have to agree and the names are compared just where there are any. Once this holds,
    // the unchecked read of the other result below has a value.
    ASSERT_EQ(analyze_expression_source(chain).has_value(), rewritten.has_value()) << i;
    if (rewritten) {
      EXPECT_EQ(analyze_expression_source(chain)->referenced, rewritten->referenced) << i;
    }
  }
}

TEST(CheckMode, RefusesWhatTheRewriteRefuses) {
  EXPECT_EQ(analyze_expression_source("[t'{x}' for interpolation in y]").error().message,
            "Validation Error: Cannot shadow sandbox name 'interpolation' in a lambda or comprehension");
  // The search starts and ends at position 0, so this is a prefix test; the rest of the message is
  // a node dump. The await comes first in the text, yet the comprehension target met later is the
  // refusal reported.
  EXPECT_EQ(analyze_expression_source("(await z) + [i for [i] in y]").error().message.rfind(
                "Validation Error: Unsupported target type in comprehension: ListDisplay {", 0),
            0u);
}

}  // namespace
}  // namespace python_safe_eval
