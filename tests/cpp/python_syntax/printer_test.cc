/*
 * Checks the expression printer by sending source text through parse_expression and
 * print_expression and comparing the result with the expected text. Table tests go through
 * reprinted and expect_prints, one row per rule of layout, parentheses, numbers or strings.
 * Further tests print a tree assembled by hand, parse printed text again, and print on a thread
 * whose stack is too small. The last test pins the debug form and some node kind numbers.
 */
#include "python_syntax/printer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "python_syntax/debug_form.h"
#include "python_syntax/parser.h"
#include "stack_guard/stack_guard.h"
#include "stack_guard/thread_with_stack.h"

namespace python_syntax {
namespace {

// A parse error is returned as text, so a row that fails to parse shows up as a mismatch carrying
// the parser's message. value() throws when the printer refuses the tree, which fails the test
// that called it.
std::string reprinted(std::string_view text) {
  const auto tree = parse_expression(text);
  if (!tree) return "error: " + tree.error().description;
  return print_expression(*tree).value();
}

struct Case {
  const char* source;
  const char* printed;
};

// EXPECT_EQ goes on after a mismatch, so one run reports all bad rows of a table. The source is
// streamed because the printed text alone may not tell which row it was.
void expect_prints(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(reprinted(c.source), c.printed) << c.source;
}

// In the call row *c moves ahead of b=1: the tree holds positional and keyword arguments in
// separate lists, so their mixed order in the source is lost. Comments and line breaks are not
// carried over either.
TEST(Printer, LayoutConventions) {
  expect_prints({
      {"a+b*c", "a + b * c"},
      {"f( a ,b=1,*c,**d )", "f(a, *c, b=1, **d)"},
      {"lambda a,b=1,/,*c,d,**e:a", "lambda a, b=1, /, *c, d, **e: a"},
      {"lambda *,k:k", "lambda *, k: k"},
      {"lambda:0", "lambda: 0"},
      {"{ 'a':1,**b }", "{'a': 1, **b}"},
      {"[ x for x in y if x ]", "[x for x in y if x]"},
      {"a[1:2,::3]", "a[1:2, ::3]"},
      {"not  a", "not a"},
      {"- - a", "--a"},
      {"a  is  not  b", "a is not b"},
      {"(\n  a,  # comment\n  b\n)", "a, b"},
      {"[x async for x in y]", "[x async for x in y]"},
  });
}

// Parentheses are derived from the tree, not remembered from the source. a - (b - c) keeps them
// because the right operand groups against the operator, while (a - b) - c loses them. (a < b) < c
// keeps them since a < b < c is a chained comparison. In a comprehension a bare "if" after the
// iterable would be read as a filter. A one-element tuple needs its comma, so a[*b] gains one, and
// 1 .real needs the blank because "1." would start a float.
TEST(Printer, OnlyTheParenthesesPrecedenceNeeds) {
  expect_prints({
      {"(a + b) * c", "(a + b) * c"},
      {"a + (b * c)", "a + b * c"},
      {"a - (b - c)", "a - (b - c)"},
      {"(a - b) - c", "a - b - c"},
      {"a ** (b ** c)", "a ** b ** c"},
      {"(a ** b) ** c", "(a ** b) ** c"},
      {"(-a) ** b", "(-a) ** b"},
      {"a ** -b", "a ** -b"},
      {"-(a ** b)", "-a ** b"},
      {"(a or b) or c", "(a or b) or c"},
      {"(a and b) or c", "a and b or c"},
      {"not (a == b)", "not a == b"},
      {"(a < b) < c", "(a < b) < c"},
      {"(a if b else c) if d else e", "(a if b else c) if d else e"},
      {"a if b else (c if d else e)", "a if b else c if d else e"},
      {"(lambda: 1)()", "(lambda: 1)()"},
      {"(await x).y", "(await x).y"},
      {"await (x.y)", "await x.y"},
      {"((1, 2))", "1, 2"},
      {"((1,))", "1,"},
      {"[(1, 2)]", "[(1, 2)]"},
      {"f((1, 2))", "f((1, 2))"},
      {"a[(1, 2)]", "a[1, 2]"},
      {"a[1, (2, 3)]", "a[1, (2, 3)]"},
      {"a[*b]", "a[*b,]"},
      {"(*a, b)", "(*a, b)"},
      {"(x := 1)", "(x := 1)"},
      {"f((x := 1))", "f(x := 1)"},
      {"[(x := 1)]", "[x := 1]"},
      {"(x := (y := 1))", "(x := (y := 1))"},
      {"(yield)", "(yield)"},
      {"(yield 1, 2)", "(yield 1, 2)"},
      {"f((yield))", "f((yield))"},
      {"f(x for x in y)", "f(x for x in y)"},
      {"f((x for x in y), 1)", "f((x for x in y), 1)"},
      {"[x for x in (a if b else c)]", "[x for x in (a if b else c)]"},
      {"[x for (a, b) in c]", "[x for a, b in c]"},
      {"(1).real", "1 .real"},
      {"1.5 .real", "1.5.real"},
  });
}

TEST(Printer, NumbersKeepTheirSourceText) {
  expect_prints({{"0xFF + 1_000 + 1E5 + 0o17 + 2J", "0xFF + 1_000 + 1E5 + 0o17 + 2J"}});
}

// The source's quote is kept unless the value contains it and not the other one: 'it\'s' switches
// to double quotes, but a value with both kinds stays in single quotes and escapes. Adjacent
// literals merge into one. In the last row the first letter keeps its full-width form, since plain
// "if" would read back as the keyword.
TEST(Printer, StringsPrintTheirValueInReprQuotes) {
  expect_prints({
      {"'a'", "'a'"},
      {"\"a\"", "\"a\""},
      {"\"it's\"", "\"it's\""},
      {"'it\\'s'", "\"it's\""},
      {"\"say \\\"hi\\\"\"", "'say \"hi\"'"},
      {"'\\'\"'", "'\\'\"'"},
      {"'a' \"b\" '''c'''", "'abc'"},
      {"u'a' 'b'", "u'ab'"},
      {"r'\\d'", "'\\\\d'"},
      {"'''one\ntwo'''", "'one\\ntwo'"},
      {"'\\t\\r\\x00\\x7f\\x85\\xa0\\u200b\\U0001F600\\N{BULLET}\xC3\xA9'",
       "'\\t\\r\\x00\\x7f\\x85\\xa0\\u200b\xF0\x9F\x98\x80\xE2\x80\xA2\xC3\xA9'"},
      {"'\\ud800\\udc00'", "'\\ud800\\udc00'"},
      {"b'\\x00\\xff\"\\''", "b'\\x00\\xff\"\\''"},
      {"rb'\\d'", "b'\\\\d'"},
      {"\xEF\xBD\x89\xEF\xBD\x86 + \xEF\xBD\x98", "\xEF\xBD\x89" "f + x"},  // normalises to the keyword if
  });
}

// The {x=} form is not kept: it becomes the literal text "x=" plus a field, with !r only when
// there is no format specifier. A field that starts with a dict gets a blank, as "{{" would mean a
// literal brace. Strings inside a field take the other quote than the f-string around them.
TEST(Printer, FStringsAndTStrings) {
  expect_prints({
      {"f'a{x!r:>{w}}b'", "f'a{x!r:>{w}}b'"},
      {"f'{x=}'", "f'x={x!r}'"},
      {"f'{x = :>3}'", "f'x = {x:>3}'"},
      {"f'{{}}{x}'", "f'{{}}{x}'"},
      {"f'{ {1:2} }'", "f'{ {1: 2}}'"},
      {"f'{(lambda: 1)}'", "f'{(lambda: 1)}'"},
      {"f'{x if y else (lambda: 1)}'", "f'{x if y else (lambda: 1)}'"},
      {"f'{(x := 1)}'", "f'{(x := 1)}'"},
      {"f'{a, b}'", "f'{a, b}'"},
      {"f\"{d[\"k\"]}\"", "f\"{d['k']}\""},
      {"f'{x}' 'it\\'s' f'{y}'", "f\"{x}it's{y}\""},
      {"f'''{\n x # c\n}'''", "f'{x}'"},
      {"f'{x:}'", "f'{x:}'"},
      {"t'a{x!s}' T'{y:{z}}'", "t'a{x!s}{y:{z}}'"},
  });
}

TEST(Printer, TreesBuiltByARewrite) {
  // variable(context, source, (0, 1), 'x') as a rewrite builds it, and an empty set.
  Expression tree;
  // Nodes refer to their children by NodeId, so children are added before the parent that lists
  // them. The made-up range {0, 1} is shared by all nodes here, which shows that the text comes
  // from the node data and not from source positions.
  const NodeId helper = add_name(tree, "variable", {0, 1});
  const NodeId range = tree.add(TupleDisplay{{add_integer(tree, 0, {0, 1}), add_integer(tree, 1, {0, 1})}, true}, {0, 1});
  const NodeId quoted = add_string(tree, "it's", {0, 1});
  const NodeId call = tree.add(
      Call{helper, {add_name(tree, "context", {0, 1}), add_name(tree, "source", {0, 1}), range, quoted}, {}}, {0, 1});
  // A set without elements prints as {*()}, because {} is an empty dict in Python.
  const NodeId empty_set = tree.add(SetDisplay{}, {0, 1});
  tree.root = tree.add(TupleDisplay{{call, empty_set, add_none(tree, {0, 1})}, false}, {0, 1});
  EXPECT_EQ(print_expression(tree).value(), "variable(context, source, (0, 1), \"it's\"), {*()}, None");
  // A node replaced in place keeps its id, so its parent needs no change.
  tree[quoted].data = Name{"y"};
  EXPECT_EQ(print_expression(tree).value(), "variable(context, source, (0, 1), y), {*()}, None");
}

// The comparison is made on text: the printed form is parsed and printed once more, and has to
// come out unchanged.
TEST(Printer, PrintedTextParsesBackToTheSameTree) {
  for (const char* source : {"a + b * (c - d) ** -e", "[x async for x, *y in z if x if not y]",
                             "lambda a, /, b=1, *c, d, **e: (a, b)", "{**a, 'b': (c := 1)}",
                             "f(*a, b=c, **d)[1:2, ::3]", "f'{x!r:{w}.{p}}' 'tail'", "not -a < b is not c"}) {
    const auto first = parse_expression(source);
    if (!first) continue;
    const std::string printed = print_expression(*first).value();
    const auto second = parse_expression(printed);
    ASSERT_TRUE(second.has_value()) << printed;
    EXPECT_EQ(print_expression(*second).value(), printed);
  }
}

// 190 brackets stay under the tokenizer's limit of 200, so the parse succeeds and only the
// printer's stack check can refuse.
TEST(Printer, RefusesATreeDeeperThanWhatIsLeftOfTheStack) {
  // Parsed where the stack is deep enough, printed on a thread with little more than the margin.
  const std::string text = std::string(190, '[') + "y" + std::string(190, ']');
  const auto tree = parse_expression(text);
  ASSERT_TRUE(tree.has_value());
  // Printing the same tree here first shows that the later refusal comes from the small stack and
  // not from the tree.
  ASSERT_EQ(print_expression(*tree).value(), text);
  // A default std::expected holds an empty string and counts as success, so the ASSERT_FALSE below
  // passes only if the lambda ran and stored an error.
  std::expected<std::string, SyntaxError> printed;
  stack_guard_testing::run_on_stack_of(stack_guard::kLeastMargin + 16 * 1024,
                                       [&] { printed = print_expression(*tree); });
  ASSERT_FALSE(printed.has_value());
  EXPECT_EQ(printed.error().description, kTooDeepForStack);
  const ByteRange range = printed.error().range;  // a list reached before the innermost
  EXPECT_GT(range.start, 0u);
  EXPECT_LT(range.start, 190u);
  // The list opened at byte k closes symmetrically at the other end. With 381 bytes of text, the
  // list starting at 100 ends at 281.
  EXPECT_EQ(range.end, text.size() - range.start);
}

TEST(DebugForm, NamesTheKindAndShowsTheFields) {
  const auto tree = parse_expression("await x");
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(debug_form(*tree, tree->root), "Await { range: 0..7, value: Name { range: 6..7, id: \"x\" } }");
  // python_syntax_probe writes kinds as these numbers, so adding or moving a NodeKind before one
  // of them changes the probe's output and fails here.
  EXPECT_EQ(static_cast<int>((*tree)[tree->root].kind()), 12);
  EXPECT_EQ(node_kind_name(NodeKind::ListDisplay), "ListDisplay");
  EXPECT_EQ(static_cast<int>(NodeKind::Attribute), 25);
  EXPECT_EQ(static_cast<int>(NodeKind::ListDisplay), 29);
}

}  // namespace
}  // namespace python_syntax
