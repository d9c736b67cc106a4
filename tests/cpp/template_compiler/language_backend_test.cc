/*
 * Checks which template languages are known by name, what their backends answer, and how compiled
 * values are printed as Python. Python is the language here that generates code; each of the
 * others must refuse every operation with its own message. The printing tests build values by hand
 * and compare the exact text, from single values up to whole functions. Very deep values check
 * that printing, releasing and splitting a body into statements do not use up the call stack.
 */
#include "template_language/language_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "template_compiler/code_generation.h"
#include "template_compiler/python_code_generation.h"
#include "template_language/template_language.h"

namespace template_compiler {

using template_language::LanguageBackend;
using template_language::make_language_backend;
using template_language::template_language_named;

namespace {

TEST(TemplateLanguage, NamesAreComparedExactly) {
  EXPECT_EQ(template_language_named("python"), TemplateLanguage::python);
  EXPECT_EQ(template_language_named("javascript"), TemplateLanguage::js);
  EXPECT_EQ(template_language_named("js"), TemplateLanguage::js);
  EXPECT_EQ(template_language_named("rust"), TemplateLanguage::rust);
  // Neither other letter case nor an empty name falls back to a default language.
  EXPECT_EQ(template_language_named("Python"), std::nullopt);
  EXPECT_EQ(template_language_named(""), std::nullopt);
}

// One case of the refusal test: a language and the full message expected from each of its three
// operations.
struct Refusal {
  TemplateLanguage language;
  const char* parse_expression;
  const char* extract_loop_variables;
  const char* generate_code;
};

class RefusingBackend : public testing::TestWithParam<Refusal> {};

TEST_P(RefusingBackend, RefusesEveryOperationWithItsMessage) {
  const Refusal& refusal = GetParam();
  const LanguageBackend& backend = make_language_backend(refusal.language);
  EXPECT_EQ(backend.parse_expression("x", {}).error().message, refusal.parse_expression);
  EXPECT_EQ(backend.extract_loop_variables("x in xs", {}).error().message, refusal.extract_loop_variables);
  // Refused for an empty body as well as for one with a value, so the refusal does not depend on
  // there being something to print. The error here is the message itself, while the backend's
  // errors carry it in a field.
  EXPECT_EQ(generate_code(refusal.language, CompiledValues{}).error(), refusal.generate_code);
  EXPECT_EQ(generate_code(refusal.language, compiled_values(escaped_value("x"))).error(), refusal.generate_code);
}

// The Go and Rust messages for expressions and loops also name the syntax that expressions use;
// their messages for code generation do not.
INSTANTIATE_TEST_SUITE_P(
    Languages, RefusingBackend,
    testing::Values(
        Refusal{TemplateLanguage::php, "PHP expression parsing is not yet implemented",
                "PHP foreach loop variable extraction is not yet implemented",
                "PHP code generation is not yet implemented"},
        Refusal{TemplateLanguage::js, "JavaScript/TypeScript expression parsing is not yet implemented",
                "JavaScript for-loop variable extraction is not yet implemented",
                "JavaScript code generation is not yet implemented"},
        Refusal{TemplateLanguage::go,
                "Go expression parsing is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw Go "
                "code.",
                "Go for-loop variable extraction is not yet implemented. Expressions use Expr or CEL-Go syntax, not "
                "raw Go code.",
                "Go code generation is not yet implemented"},
        Refusal{TemplateLanguage::rust,
                "Rust expression parsing is not yet implemented. Expressions use CEL-Rust, fasteval, or evalexpr "
                "syntax, not raw Rust code.",
                "Rust for-loop variable extraction is not yet implemented. Expressions use CEL-Rust, fasteval, or "
                "evalexpr syntax, not raw Rust code.",
                "Rust code generation is not yet implemented"}));

TEST(PythonBackend, IsTheOneThatGeneratesCode) {
  const LanguageBackend& backend = make_language_backend(TemplateLanguage::python);
  // Each call gives a reference to the same backend, so it can be compared by address.
  EXPECT_EQ(&backend, &make_language_backend(TemplateLanguage::python));
  // An empty body still gives a complete function that returns an empty list.
  EXPECT_EQ(generate_code(TemplateLanguage::python, CompiledValues{}).value(),
            "def generate_template():\n    body = []\n    return body\n");
  EXPECT_EQ(generate_code(TemplateLanguage::python, compiled_values(escaped_value("<p>"), uint_value(3))).value(),
            "def generate_template():\n    body = [\"\"\"<p>\"\"\", 3,]\n    return body\n");
}

std::string printed(const CompiledValue& value) {
  std::string out;
  emit_python_value(out, value);
  return out;
}

TEST(PythonBackend, PrintsEachKindOfValue) {
  EXPECT_EQ(printed(raw_value("source")), "source");
  EXPECT_EQ(printed(plain_value("x")), "\"x\"");
  EXPECT_EQ(printed(uint_value(0)), "0");
  // The largest 64-bit unsigned value, which must not come out as negative or rounded.
  EXPECT_EQ(printed(uint_value(18446744073709551615u)), "18446744073709551615");
  EXPECT_EQ(printed(bool_value(true)), "True");
  EXPECT_EQ(printed(bool_value(false)), "False");
  EXPECT_EQ(printed(tuple_value(CompiledValues{})), "()");
  // Python reads "(1)" as the number 1, so the comma is what makes this a tuple. The empty tuple
  // must go without one, as "(,)" is a syntax error.
  EXPECT_EQ(printed(tuple_value(compiled_values(uint_value(1)))), "(1,)");
  EXPECT_EQ(printed(tuple_value(compiled_values(uint_value(1), uint_value(2)))), "(1, 2,)");
  EXPECT_EQ(printed(list_value(CompiledValues{})), "[]");
  EXPECT_EQ(printed(list_value(compiled_values(plain_value("a"), plain_value("b")))), "[\"a\", \"b\",]");
  EXPECT_EQ(printed(call_value("Name", CompiledValues{})), "Name()");
  // Arguments of a call are separated by commas with none after the last, unlike the items of the
  // list inside it.
  EXPECT_EQ(printed(call_value("F", compiled_values(raw_value("source"), tuple_value(CompiledValues{}),
                                                    list_value(compiled_values(call_value("G", CompiledValues{})))))),
            "F(source, (), [G(),])");
}

TEST(PythonBackend, EscapesBackslashQuoteCarriageReturnAndNul) {
  // The newline stays as it is, which triple quotes allow. The carriage return is escaped because
  // Python turns a bare one in source text into a newline.
  EXPECT_EQ(printed(escaped_value("a\\b\"c\rd\ne")), "\"\"\"a\\\\b\\\"c\\rd\ne\"\"\"");
  // Left unescaped, the last quote would run into the three that close the string.
  EXPECT_EQ(printed(escaped_value("ends with \"")), "\"\"\"ends with \\\"\"\"\"");
  // The length is given because the NUL would otherwise end the text. The literal is in two pieces
  // since "\01" would be read as a single octal escape. In the output, "\x00" takes exactly two
  // digits in Python, so the "1" after it remains a character of its own.
  EXPECT_EQ(printed(escaped_value(std::string("a\0"
                                              "1",
                                              3))),
            "\"\"\"a\\x001\"\"\"");
  EXPECT_EQ(printed(escaped_value("")), "\"\"\"\"\"\"");
  // A plain value is printed between quotes without changes, so text that needs escaping has to be
  // an escaped value.
  EXPECT_EQ(printed(plain_value("no \\ escaping")), "\"no \\ escaping\"");
}

TEST(PythonBackend, PrintsAndReleasesDeepTreesWithoutRecursion) {
  CompiledValue value = uint_value(1);
  constexpr int kDepth = 100000;
  // Each pass moves the value into a new tuple around it. Printing has to cope with this depth,
  // and so does the release of the value when the test ends.
  for (int i = 0; i < kDepth; ++i) value = tuple_value(compiled_values(std::move(value)));
  std::string out;
  emit_python_value(out, value);
  EXPECT_EQ(
      out, std::string(kDepth, '(') + "1" + [] {
        std::string closes;
        for (int i = 0; i < kDepth; ++i) closes += ",)";
        return closes;
      }());
}

// The deepest brackets of generated code, counted outside its string literals.
std::size_t most_nested_brackets(std::string_view code) {
  // Example: in [N(["""(""",]),] the depth reaches 3, as the parenthesis inside the string is
  // passed over.
  std::size_t depth = 0;
  std::size_t most = 0;
  bool in_string = false;
  for (std::size_t at = 0; at < code.size(); ++at) {
    // Skips the escaped character as well, so that an escaped quote just before the closing three
    // is not taken as part of them.
    if (code[at] == '\\' && in_string) {
      ++at;
    } else if (code.substr(at, 3) == "\"\"\"") {
      in_string = !in_string;
      // Together with the loop's own step this passes all three quotes.
      at += 2;
    } else if (!in_string && (code[at] == '(' || code[at] == '[')) {
      most = std::max(most, ++depth);
    } else if (!in_string && (code[at] == ')' || code[at] == ']')) {
      --depth;
    }
  }
  return most;
}

TEST(PythonBackend, BuildsDeepBodiesInStatementsWithoutRecursion) {
  constexpr int kDepth = 100000;
  CompiledValue value = escaped_value("x");
  for (int i = 0; i < kDepth; ++i) {
    // Every level adds two brackets, the call's and the list's, which makes 200000 in total and
    // far more than one expression may nest.
    value = call_value("N", compiled_values(raw_value("source"), list_value(compiled_values(std::move(value)))));
  }
  const std::string code = python_generate_code(compiled_values(std::move(value)));
  // Inner parts are assigned to names first, and the body, printed last, nests the outermost
  // levels directly.
  EXPECT_TRUE(code.starts_with("def generate_template():\n    _n1 = "));
  EXPECT_NE(code.find("\n    body = [N(source, [N(source, ["), std::string::npos);
  EXPECT_TRUE(code.ends_with("\n    return body\n"));
  EXPECT_LE(most_nested_brackets(code), kMostNestedBrackets);
  // Each statement but the first takes about as many levels as it may nest.
  const auto statements = std::ranges::count(code, '\n') - 2;
  // The count leaves out the "def" and "return" lines. No statement can hold more than
  // kMostNestedBrackets of the brackets, which gives the lower bound; the upper one lets each fall
  // short by up to four.
  EXPECT_GT(statements, 2 * kDepth / kMostNestedBrackets);
  EXPECT_LT(statements, 2 * kDepth / (kMostNestedBrackets - 4) + 2);
}

TEST(PythonBackend, PrintsShallowBodiesInOneExpression) {
  CompiledValue value = escaped_value("x");
  // Two brackets a level, and the body's own.
  for (std::size_t i = 0; i < (kMostNestedBrackets - 1) / 2; ++i) {
    value = call_value("N", compiled_values(list_value(compiled_values(std::move(value)))));
  }
  const std::string code = python_generate_code(compiled_values(std::move(value)));
  EXPECT_EQ(most_nested_brackets(code), kMostNestedBrackets - 1);
  // One newline each for the "def", "body" and "return" lines: no part was moved into a statement
  // of its own.
  EXPECT_EQ(std::ranges::count(code, '\n'), 3);
}

}  // namespace
}  // namespace template_compiler
