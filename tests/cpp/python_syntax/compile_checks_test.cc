/*
 * Pins which error find_compile_error picks in an expression that already parses, and the
 * half-open range it carries. One helper parses a text, runs the check on the tree and flattens
 * the outcome to a string, so a single comparison covers both message and place. Many texts hold
 * several errors at once, because the tests are about the order in which the tree is searched.
 */
#include "python_syntax/compile_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "python_syntax/parser.h"

namespace python_syntax {
namespace {

// The compiler's error in `text` as "description @start..end", or "none".
std::string compile_error_of(std::string_view text) {
  const auto tree = parse_expression(text);
  // The prefix keeps a text that the parser refuses from matching an expected compile error.
  if (!tree) return "parse error: " + tree.error().description;
  const std::optional<SyntaxError> error = find_compile_error(*tree);
  if (!error) return "none";
  return error->description + " @" + std::to_string(error->range.start) + ".." + std::to_string(error->range.end);
}

TEST(CompileChecks, EachErrorAtThePlacePythonGives) {
  EXPECT_EQ(compile_error_of("f(a=1, a=2)"), "keyword argument repeated: a @7..10");
  // The search takes each keyword in turn and looks for a later repeat: a=1 meets a=4 before b=2
  // is tried, so the error is at 17 and not at b=3, which starts at 12.
  EXPECT_EQ(compile_error_of("f(a=1, b=2, b=3, a=4)"), "keyword argument repeated: a @17..20");
  // Starred parameters are entered after the plain ones, so the clash shows at the name in *b (11)
  // and not at the later b (14).
  EXPECT_EQ(compile_error_of("lambda a, *b, b: 1"), "duplicate argument 'b' in function definition @11..12");
  EXPECT_EQ(compile_error_of("lambda *a, a: 1"), "duplicate argument 'a' in function definition @8..9");
  EXPECT_EQ(compile_error_of("lambda __debug__=1: 1"), "cannot assign to __debug__ @7..16");
  EXPECT_EQ(compile_error_of("f(__debug__=1)"), "cannot assign to __debug__ @2..13");
  EXPECT_EQ(compile_error_of("[x for a.__debug__ in y]"), "cannot assign to __debug__ @7..18");
  EXPECT_EQ(compile_error_of("[x for *a.b in y]"), "starred assignment target must be in a list or tuple @7..11");
  EXPECT_EQ(compile_error_of("[x for [a, *b, *c] in y]"), "multiple starred expressions in assignment @7..18");
  EXPECT_EQ(compile_error_of("f'{x!r:{*a}}'"), "can't use starred expression here @8..10");
  EXPECT_EQ(compile_error_of("t'{x:{y:{*a}}}'"), "can't use starred expression here @9..11");
}

TEST(CompileChecks, ARepeatedParameterBeforeAnyOtherError) {
  EXPECT_EQ(compile_error_of("f(a=1, a=2, b=lambda c, c: 1)"), "duplicate argument 'c' in function definition @24..25");
  // A lambda's defaults are read before its parameters, a conditional's test before its body.
  EXPECT_EQ(compile_error_of("lambda a, a=(lambda b, b: 1): 1"), "duplicate argument 'b' in function definition @23..24");
  EXPECT_EQ(compile_error_of("(lambda a, a: 1) if (lambda b, b: 1) else 0"),
            "duplicate argument 'b' in function definition @31..32");
  EXPECT_EQ(compile_error_of("{(lambda a, a: 1): 1, 2: (lambda b, b: 1), (lambda c, c: 1): 3}"),
            "duplicate argument 'a' in function definition @12..13");
  // Keys are read before values: c in the second key wins over a in the first value.
  EXPECT_EQ(compile_error_of("{1: (lambda a, a: 1), (lambda c, c: 1): 3}"),
            "duplicate argument 'c' in function definition @33..34");
}

TEST(CompileChecks, OtherErrorsInTheOrderPythonCompiles) {
  EXPECT_EQ(compile_error_of("f(a=1, a=2)(b=1, b=2)"), "keyword argument repeated: b @17..20");
  EXPECT_EQ(compile_error_of("lambda __debug__: f(a=1, a=2)"), "cannot assign to __debug__ @7..16");
  // The value is compiled before the name is bound, whereas a lambda's parameters come before its
  // body.
  EXPECT_EQ(compile_error_of("(__debug__ := f(a=1, a=2))"), "keyword argument repeated: a @21..24");
  EXPECT_EQ(compile_error_of("[x for a.__debug__, *b, *c in y]"), "multiple starred expressions in assignment @7..26");
  EXPECT_EQ(compile_error_of("[x for f(a=1, a=2).__debug__ in y]"), "keyword argument repeated: a @14..17");
  EXPECT_EQ(compile_error_of("[f(a=1, a=2) for __debug__ in g(b=1, b=2)]"), "keyword argument repeated: b @37..40");
  // A generator's target is checked before its first iterable; the list comprehension above takes
  // the iterable first.
  EXPECT_EQ(compile_error_of("(f(a=1, a=2) for __debug__ in g(b=1, b=2))"), "cannot assign to __debug__ @17..26");
  EXPECT_EQ(compile_error_of("f'{f(a=1, a=2)}{*a}'"), "keyword argument repeated: a @10..13");
}

TEST(CompileChecks, WhatPythonCompiles) {
  // Reading __debug__ is allowed, only binding it is an error, and *a is fine in a field once a
  // comma makes it a tuple.
  for (std::string_view text :
       {"f(a=1, b=2, **k, c=3)", "lambda a, /, b, *c, d, **e: 0", "__debug__", "a.__debug__", "f(a.__debug__)",
        "[x for a[__debug__] in y]", "[x for a, *b in y]", "[x for [*a] in y]", "f'{*a,}'", "f'{x:{y}}'",
        "(lambda a: (a := 1))", "[(x := 1) for x in y]", "(yield)", "await x", "[x async for x in y]"}) {
    EXPECT_EQ(compile_error_of(text), "none") << text;
  }
}

}  // namespace
}  // namespace python_syntax
