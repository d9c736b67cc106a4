/*
 * Checks the tree, the byte ranges and the messages that parse_expression gives for Python
 * expressions. Accepted texts are turned into a string by debug_form and compared either with a
 * written-out tree or with the form of a second text that must parse alike; refused texts are
 * compared by description or range. The last test fixes the two depth limits, one on open brackets
 * and one on the height of the tree, and shows which constructs count towards them.
 */
#include "python_syntax/parser.h"

#include <gtest/gtest.h>

#include <string>

#include "python_syntax/debug_form.h"

namespace python_syntax {
namespace {

// The structure of the parsed text, without ranges.
std::string structure(std::string_view text) {
  const auto tree = parse_expression(text);
  if (!tree) return "error: " + tree.error().description;
  // With ranges left out, two texts that differ only in blanks or grouping parentheses give the
  // same string, which the comparisons of two structures rely on.
  return debug_form(*tree, tree->root, {.ranges = false});
}

SyntaxError error_of(std::string_view text) {
  const auto tree = parse_expression(text);
  // An ASSERT cannot be used in a function that returns a value, so an accepted text is recorded
  // as a failure here and an empty error is returned below instead of reading one that does not
  // exist.
  EXPECT_FALSE(tree.has_value()) << text;
  return tree ? SyntaxError{} : tree.error();
}

TEST(Parser, PrecedenceAndAssociativity) {
  EXPECT_EQ(structure("a - b - c"),
            "BinaryOperation { left: BinaryOperation { left: Name { id: \"a\" }, op: \"-\", right: Name { id: \"b\" } }, "
            "op: \"-\", right: Name { id: \"c\" } }");
  // ** binds tighter than a sign on its left but takes a signed operand on its right, so this is
  // -(a ** (-b)).
  EXPECT_EQ(structure("-a ** -b"),
            "UnaryOperation { op: \"-\", operand: BinaryOperation { left: Name { id: \"a\" }, op: \"**\", right: "
            "UnaryOperation { op: \"-\", operand: Name { id: \"b\" } } } }");
  EXPECT_EQ(structure("a or b and not c"),
            "BooleanOperation { op: \"or\", values: [Name { id: \"a\" }, BooleanOperation { op: \"and\", values: "
            "[Name { id: \"b\" }, UnaryOperation { op: \"not\", operand: Name { id: \"c\" } }] }] }");
  // A chain is one Comparison: operators[i] stands before comparators[i], and "is not" and "not
  // in" are single operators.
  EXPECT_EQ(structure("a < b is not c not in d"),
            "Comparison { left: Name { id: \"a\" }, operators: [\"<\", \"is not\", \"not in\"], comparators: "
            "[Name { id: \"b\" }, Name { id: \"c\" }, Name { id: \"d\" }] }");
  // The second text spells out the expected grouping; the parentheses themselves leave no trace in
  // the structure.
  EXPECT_EQ(structure("a | b ^ c & d << e + f * g"), structure("a | (b ^ (c & (d << (e + (f * g)))))"));
  EXPECT_EQ(structure("a if b else c if d else e"), structure("a if b else (c if d else e)"));
  EXPECT_EQ(structure("lambda: x if y else z"), structure("lambda: (x if y else z)"));
  EXPECT_EQ(structure("await a.b ** 2"), structure("(await (a.b)) ** 2"));
}

// Each node has two ranges: its own, and outer_range, which also takes in grouping parentheses. In
// this text c is at 10..11 and its outer range is 8..13, while the attribute starts at 0 because
// the pair around a lies inside it.
TEST(Parser, RangesExcludeGroupingParentheses) {
  const auto tree = parse_expression("(a).b + ((c))");
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(debug_form(*tree, tree->root),
            "BinaryOperation { range: 0..13, left: Attribute { range: 0..5, value: Name { range: 1..2, id: \"a\" }, "
            "name: \"b\", name_range: 4..5 }, op: \"+\", right: Name { range: 10..11, id: \"c\" } }");
  // Children are held as indices into the tree's node list, so they are looked up through the
  // tree.
  const Node& c = tree->nodes[std::get<BinaryOperation>((*tree)[tree->root].data).right];
  EXPECT_TRUE(c.parenthesized());
  EXPECT_EQ(c.outer_range, (ByteRange{8, 13}));
  // A tuple's and a generator's own parentheses belong to them; a call's to the sole generator.
  const auto call = parse_expression("f(x for x in y)");
  ASSERT_TRUE(call.has_value());
  // The generator's range starts at the call's "(" (1) and ends after its ")" (15), so it overlaps
  // the call's own syntax.
  EXPECT_EQ((*call)[std::get<Call>((*call)[call->root].data).arguments[0]].range, (ByteRange{1, 15}));
  const auto tuple = parse_expression("((1, 2))");
  ASSERT_TRUE(tuple.has_value());
  EXPECT_EQ((*tuple)[tuple->root].range, (ByteRange{1, 7}));
  EXPECT_EQ((*tuple)[tuple->root].outer_range, (ByteRange{0, 8}));
  // A bare tuple keeps its trailing comma.
  const auto bare = parse_expression("1, 2,");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ((*bare)[bare->root].range, (ByteRange{0, 5}));
}

TEST(Parser, DisplaysComprehensionsAndCalls) {
  // An unpacked mapping is an item without a key, which keeps it in its place among the ordinary
  // items.
  EXPECT_EQ(structure("{**a, 'k': v}"),
            "DictDisplay { items: [DictItem { key: None, value: Name { id: \"a\" } }, DictItem { key: StringLiteral { "
            "value: \"k\", parts: [StringPart { prefix: \"\", quote: '\\'', triple: false }] }, value: Name { id: \"v\" "
            "} }] }");
  // The target is a tuple without parentheses, and both ifs belong to the one for clause, which
  // carries its own async mark.
  EXPECT_EQ(structure("[x async for x, *y in z if x if y]"),
            "ListComprehension { element: Name { id: \"x\" }, generators: [Comprehension { target: TupleDisplay { "
            "elements: [Name { id: \"x\" }, Starred { value: Name { id: \"y\" } }], parenthesized: false }, iterable: "
            "Name { id: \"z\" }, conditions: [Name { id: \"x\" }, Name { id: \"y\" }], is_async: true }] }");
  // Starred arguments are kept with the positional ones, and ** is a keyword without a name.
  EXPECT_EQ(structure("f(a, *b, k=1, **m)"),
            "Call { function: Name { id: \"f\" }, arguments: [Name { id: \"a\" }, Starred { value: Name { id: \"b\" } "
            "}], keywords: [Keyword { name: \"k\", value: NumberLiteral { kind: Integer, text: \"1\" } }, Keyword { "
            "name: None, value: Name { id: \"m\" } }] }");
  // The comma makes the index a tuple even when its elements are slices. An omitted bound is None,
  // not a default number.
  EXPECT_EQ(structure("a[1:2, ::3, *b]"),
            "Subscript { value: Name { id: \"a\" }, index: TupleDisplay { elements: [Slice { lower: NumberLiteral { "
            "kind: Integer, text: \"1\" }, upper: NumberLiteral { kind: Integer, text: \"2\" }, step: None }, Slice { "
            "lower: None, upper: None, step: NumberLiteral { kind: Integer, text: \"3\" } }, Starred { value: Name { "
            "id: \"b\" } }], parenthesized: false } }");
  EXPECT_EQ(structure("{x for x in y}"), structure("{x for x in (y)}"));
  EXPECT_EQ(structure("(yield)"), "Yield { value: None }");
  EXPECT_EQ(structure("(yield from x)"), "YieldFrom { value: Name { id: \"x\" } }");
  EXPECT_EQ(structure("(yield 1, *a)"),
            "Yield { value: TupleDisplay { elements: [NumberLiteral { kind: Integer, text: \"1\" }, Starred { value: "
            "Name { id: \"a\" } }], parenthesized: false } }");
}

TEST(Parser, LambdaParameters) {
  // The / turns a and b, already read, into positional-only parameters and is itself no parameter.
  // e may lack a default after c=2 because what follows *d is keyword-only and free of that rule.
  EXPECT_EQ(structure("lambda a, b=1, /, c=2, *d, e, f=3, **g: 0"),
            "Lambda { parameters: [Parameter { kind: PositionalOnly, name: \"a\" }, Parameter { kind: PositionalOnly, "
            "name: \"b\", default: NumberLiteral { kind: Integer, text: \"1\" } }, Parameter { kind: Regular, name: "
            "\"c\", default: NumberLiteral { kind: Integer, text: \"2\" } }, Parameter { kind: VarPositional, name: "
            "\"d\" }, Parameter { kind: KeywordOnly, name: \"e\" }, Parameter { kind: KeywordOnly, name: \"f\", "
            "default: NumberLiteral { kind: Integer, text: \"3\" } }, Parameter { kind: VarKeyword, name: \"g\" }], "
            "body: NumberLiteral { kind: Integer, text: \"0\" } }");
  // A bare * leaves no parameter behind, but at least one name must follow it.
  EXPECT_EQ(structure("lambda *, k,: k"), structure("lambda *, k: k"));
  EXPECT_EQ(error_of("lambda *: 1").description, "named arguments must follow bare *");
  EXPECT_EQ(error_of("lambda a=1, b: 1").description, "parameter without a default follows parameter with a default");
  EXPECT_EQ(error_of("lambda /: 1").description, "at least one argument must precede /");
  EXPECT_EQ(error_of("lambda **k, a: 1").description, "arguments cannot follow var-keyword argument");
}

// The parser judges grammar only. Repeated parameters or keywords and a starred loop target are
// left to find_compile_error, and calling a number is grammatical.
TEST(Parser, AcceptsWhatOnlyTheCompilerRefuses) {
  for (const char* text : {"await x", "(yield)", "[x async for x in y]", "[(x := 1) for x in y]", "lambda x, x: x",
                           "f(a=1, a=2)", "lambda: (yield)", "[x for *a in b]", "1(2)", "'a'[0]"}) {
    EXPECT_TRUE(parse_expression(text).has_value()) << text;
  }
}

TEST(Parser, StringsAndNames) {
  // Adjacent literals become one node with the joined value; prefix and quotes are kept for each
  // part so that the source can be written again.
  EXPECT_EQ(structure("u'a' \"b\""),
            "StringLiteral { value: \"ab\", parts: [StringPart { prefix: \"u\", quote: '\\'', triple: false }, "
            "StringPart { prefix: \"\", quote: '\"', triple: false }] }");
  // The raw prefix keeps the backslash, so \x without digits is no error; the debug form doubles
  // it when printing.
  EXPECT_EQ(structure("rb'\\x'"), "BytesLiteral { value: \"\\\\x\", parts: [StringPart { prefix: \"rb\", quote: "
                                  "'\\'', triple: false }] }");
  // These three bytes are the fullwidth letter x, which must name the same variable as a plain x.
  EXPECT_EQ(structure("\xEF\xBD\x98"), "Name { id: \"x\" }");  // NFKC
  EXPECT_EQ(error_of("b'a' 'b'").description, "cannot mix bytes and nonbytes literals");
  EXPECT_EQ(error_of("t'a' 'b'").description, "cannot mix t-string literals with string or bytes literals");
  // The range covers the escape from its backslash to the closing brace, not the whole literal.
  EXPECT_EQ(error_of("'\\N{no such}'").range, (ByteRange{1, 12}));
}

TEST(Parser, FStringsAndTStrings) {
  // One f-string among the parts makes the whole an FString. The plain 'b' stays a part with a
  // value in place of elements, and a format spec is itself a list of literals and fields.
  EXPECT_EQ(structure("f'a{x!r:>{w}}' 'b'"),
            "FString { parts: [FormattedPart { written: StringPart { prefix: \"f\", quote: '\\'', triple: false }, "
            "elements: [Literal { value: \"a\" }, Field { expression: Name { id: \"x\" }, conversion: r, format_spec: "
            "[Literal { value: \">\" }, Field { expression: Name { id: \"w\" } }] }] }, FormattedPart { written: "
            "StringPart { prefix: \"\", quote: '\\'', triple: false }, value: \"b\" }] }");
  // The debug text keeps the blanks around = as written, and the doubled braces come out as single
  // ones in one literal.
  EXPECT_EQ(structure("f'{x = }{{}}'"),
            "FString { parts: [FormattedPart { written: StringPart { prefix: \"f\", quote: '\\'', triple: false }, "
            "elements: [Field { expression: Name { id: \"x\" }, debug_text: \"x = \" }, Literal { value: \"{}\" }] }] }");
  // The f-string's own quote may reappear inside a field.
  EXPECT_EQ(structure("f\"{d[\"k\"]:{'x'}}\""),
            "FString { parts: [FormattedPart { written: StringPart { prefix: \"f\", quote: '\"', triple: false }, "
            "elements: [Field { expression: Subscript { value: Name { id: \"d\" }, index: StringLiteral { value: "
            "\"k\", parts: [StringPart { prefix: \"\", quote: '\"', triple: false }] } }, format_spec: [Field { "
            "expression: StringLiteral { value: \"x\", parts: [StringPart { prefix: \"\", quote: '\\'', triple: "
            "false }] } }] }] }] }");
  // An empty format spec after the colon is kept as an empty list, distinct from a field that has
  // no spec at all.
  EXPECT_EQ(structure("t'{x:}'"),
            "TString { parts: [FormattedPart { written: StringPart { prefix: \"t\", quote: '\\'', triple: false }, "
            "elements: [Field { expression: Name { id: \"x\" }, format_spec: [] }] }] }");
  EXPECT_EQ(structure("f'{*a, b}'"),
            "FString { parts: [FormattedPart { written: StringPart { prefix: \"f\", quote: '\\'', triple: false }, "
            "elements: [Field { expression: TupleDisplay { elements: [Starred { value: Name { id: \"a\" } }, Name { "
            "id: \"b\" }], parenthesized: false } }] }] }");
  const auto tree = parse_expression("f'{x}' f'{y}'");
  ASSERT_TRUE(tree.has_value());
  // Offsets inside the second part count from the start of the whole text: its field begins at 9,
  // not at 2.
  EXPECT_EQ(debug_form(*tree, tree->root),
            "FString { range: 0..13, parts: [FormattedPart { written: StringPart { range: 0..6, prefix: \"f\", quote: "
            "'\\'', triple: false }, elements: [Field { range: 2..5, expression: Name { range: 3..4, id: \"x\" } }] }, "
            "FormattedPart { written: StringPart { range: 7..13, prefix: \"f\", quote: '\\'', triple: false }, elements: "
            "[Field { range: 9..12, expression: Name { range: 10..11, id: \"y\" } }] }] }");
  EXPECT_EQ(error_of("f'{}'").description, "f-string: valid expression required before '}'");
  EXPECT_EQ(error_of("f'{x!z}'").description, "f-string: invalid conversion character 'z': expected 's', 'r', or 'a'");
  EXPECT_EQ(error_of("f'{x!}'").description, "f-string: missing conversion character");
  // Without parentheses the lambda's colon would be taken for the start of a format spec.
  EXPECT_EQ(error_of("f'{lambda x: 1}'").description, "f-string: lambda expressions are not allowed without parentheses");
}

TEST(Parser, KeepsTheCommentsOfTheText) {
  const auto tree = parse_expression("(a # one\n + f'{b # two\n}' # three\r\n)");
  ASSERT_TRUE(tree.has_value());
  // A comment's range begins at its # and ends before the line break, so the \r of a CRLF stays
  // out. Comments inside an f-string field are found too, in source order.
  EXPECT_EQ(tree->comments, (std::vector<ByteRange>{{3, 8}, {17, 22}, {26, 33}}));
  EXPECT_TRUE(parse_expression("a + '#'")->comments.empty());
}

TEST(Parser, SyntaxErrors) {
  EXPECT_EQ(error_of("").description, "expected an expression");
  EXPECT_EQ(error_of("# only\n").description, "expected an expression");
  EXPECT_EQ(error_of("1 +").description, "invalid syntax");
  EXPECT_EQ(error_of("x := 1").description, "invalid syntax");
  EXPECT_EQ(error_of("x = 1").description, "invalid syntax. Maybe you meant '==' or ':=' instead of '='?");
  // Default mode refuses a bare starred tuple; in Bracketed mode the same text is accepted.
  EXPECT_EQ(error_of("*a, b").description, "invalid syntax");
  // Outside brackets a line break ends the expression, so the 2 is left over; the comma hint below
  // appears for two operands within brackets.
  EXPECT_EQ(error_of("1\n2").description, "invalid syntax");
  EXPECT_EQ(error_of("[a b]").description, "invalid syntax. Perhaps you forgot a comma?");
  EXPECT_EQ(error_of("x if y").description, "expected 'else' after 'if' expression");
  EXPECT_EQ(error_of("(a.b := 1)").description, "cannot use assignment expressions with attribute");
  EXPECT_EQ(error_of("[x for f() in y]").description, "cannot assign to function call");
  EXPECT_EQ(error_of("[x for 1 in y]").description, "cannot assign to literal");
  EXPECT_EQ(error_of("(*a)").description, "cannot use starred expression here");
  EXPECT_EQ(error_of("[*a for a in b]").description, "iterable unpacking cannot be used in comprehension");
  EXPECT_EQ(error_of("{**a for a in b}").description, "dict unpacking cannot be used in dict comprehension");
  EXPECT_EQ(error_of("f(a=1, b)").description, "positional argument follows keyword argument");
  EXPECT_EQ(error_of("f(**a, b)").description, "positional argument follows keyword argument unpacking");
  EXPECT_EQ(error_of("f(**a, *b)").description, "iterable argument unpacking follows keyword argument unpacking");
  EXPECT_EQ(error_of("f(x for x in y, 1)").description, "Generator expression must be parenthesized");
  EXPECT_EQ(error_of("f(a.b=1)").description, "expression cannot contain assignment, perhaps you meant \"==\"?");
  EXPECT_EQ(error_of("{1: 2, 3}").description, "':' expected after dictionary key");
  const SyntaxError error = error_of("a + * b");
  // The range marks the token that cannot stand there, the * at 4, rather than the incomplete sum.
  EXPECT_EQ(error.range, (ByteRange{4, 5}));
}

TEST(Parser, NestingLimit) {
  // Writes depth openings, an x and depth closings. An empty opening or closing gives a chain that
  // grows on one side only.
  const auto nested = [](std::size_t depth, std::string_view open, std::string_view close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += "x";
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_TRUE(parse_expression(nested(150, "[", "]")).has_value());
  EXPECT_TRUE(parse_expression(nested(200, "(", ")")).has_value());
  EXPECT_TRUE(parse_expression(nested(200, "[", "]")).has_value());
  EXPECT_EQ(error_of(nested(201, "(", ")")).description, "too many nested parentheses");
  // The parentheses of a text read in Bracketed mode or in a whole-text enclosure are not its own.
  EXPECT_TRUE(parse_expression(nested(200, "[", "]"), ExpressionMode::Bracketed).has_value());
  // The text has 201 open brackets, but the outermost pair is the enclosure and is not counted;
  // one more inside goes over the limit.
  EXPECT_TRUE(parse_expression("(" + nested(200, "[", "]") + ")", Enclosure::whole_text).has_value());
  EXPECT_FALSE(parse_expression("(" + nested(201, "[", "]") + ")", Enclosure::whole_text).has_value());
  EXPECT_EQ(error_of(nested(250, "[", "]")).description, "too many nested parentheses");
  // A tree is at most kMaxHeight high.
  EXPECT_TRUE(parse_expression(nested(kMaxHeight - 1, "lambda x=", ": 0")).has_value());
  EXPECT_EQ(error_of(nested(kMaxHeight, "lambda x=", ": 0")).description, "expression is nested too deeply");
  // The sign between the powers ends the chain, so each repetition makes the tree higher, whereas
  // a plain run of "2 ** " counts as one level.
  EXPECT_EQ(error_of(nested(800, "2 ** -", "")).description, "expression is nested too deeply");
  EXPECT_EQ(error_of(nested(800, "lambda: a if b else ", "")).description, "expression is nested too deeply");
  // A sign or star inside each bracket does not use up any of the 200 bracket levels.
  EXPECT_TRUE(parse_expression(nested(200, "[-", "]")).has_value());
  EXPECT_TRUE(parse_expression(nested(200, "[*", "]")).has_value());
  // a chain is one level
  for (std::string_view link : {" + x", ".a", "(b)", "[0]"}) EXPECT_TRUE(parse_expression(nested(250, "", link)).has_value());
  for (std::string_view link : {"-", "not ", "lambda: ", "~+", "2 ** ", "a if b else "}) EXPECT_TRUE(parse_expression(nested(250, link, "")).has_value());
  // Five thousand commas make one flat tuple, since items side by side add no depth.
  EXPECT_TRUE(parse_expression(nested(5000, "", ", x")).has_value());  // wide is fine
}

}  // namespace
}  // namespace python_syntax
