/*
 * Checks what is read out of the Python parts of a template: which names a loop clause binds,
 * which it reads from outside, which an expression assigns, and where each one stands. Names bound
 * by the clause, a lambda or a comprehension are not reported as read. Positions refer to the text
 * handed in, although the parser sees it inside a wrapper. Simple clauses take a shorter way than
 * the parser, and one test runs both ways over the same clauses to keep them in agreement.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template_language/python_backend.h"
#include "template_parser/conversion.h"
#include "template_parser/expression_analysis.h"

namespace template_parser {

using template_grammar::parse_error_message;
using template_language::NameOccurrence;
using template_language::python_extract_loop_variables;
using template_language::python_parse_expression;

namespace {

// Drops the positions but keeps order and duplicates, so the expected lists must repeat a name for
// each time it is read.
std::vector<std::string> names(const std::vector<NameOccurrence>& occurrences) {
  std::vector<std::string> out;
  for (const NameOccurrence& occurrence : occurrences) out.push_back(occurrence.name);
  return out;
}

using Names = std::vector<std::string>;

struct ClauseCase {
  const char* clause;
  Names targets;
  Names used;
};

// In `x in range(3) for y in range(2) if x > y` the clause binds x and y, so the condition adds
// nothing, while `range` is listed twice. In the last case the lambda's y and the comprehension's
// w are bound inside and left out, which leaves f and z.
TEST(PythonLoopClauses, TargetsAndTheNamesTheClauseReads) {
  const ClauseCase cases[] = {
      {"x in items", {"x"}, {"items"}},
      {"k, v in d.items()", {"k", "v"}, {"d"}},
      {"x in xs if x", {"x"}, {"xs"}},
      {"x in range(3) for y in range(2) if x > y", {"x", "y"}, {"range", "range"}},
      {"x in ys for y in x", {"x", "y"}, {"ys"}},
      {"(a, *b) in pairs", {"a", "b"}, {"pairs"}},
      {"((a, (b,)), c) in t if a < z", {"a", "b", "c"}, {"t", "z"}},
      {"\uff58 in xs if x", {"\uff58"}, {"xs"}},  // a full-width x binds x
      {"x in f(lambda y: y + z) if [w for w in x]", {"x"}, {"f", "z"}},
  };
  for (const ClauseCase& c : cases) {
    auto result = python_extract_loop_variables(c.clause);
    // A failed assertion ends the whole test here, because the result cannot be read without a
    // value; the expectations after it let the other cases run on.
    ASSERT_TRUE(result) << c.clause << ": " << result.error().message;
    EXPECT_EQ(names(result->loop_variables), c.targets) << c.clause;
    EXPECT_EQ(names(result->used_names), c.used) << c.clause;
  }
}

TEST(PythonLoopClauses, PositionsAreInTheClause) {
  auto result = python_extract_loop_variables("x in items");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->loop_variables.at(0), (NameOccurrence{"x", 0, 1, 1, 1}));
  EXPECT_EQ(result->used_names.at(0), (NameOccurrence{"items", 5, 10, 1, 6}));
  result = python_extract_loop_variables("a in\n  \xc3\xa9l");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->used_names.at(0), (NameOccurrence{"\xc3\xa9l", 7, 10, 2, 3}));
  result = python_extract_loop_variables("a in x +\r y");  // only LF ends a line here
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->used_names.at(1), (NameOccurrence{"y", 10, 11, 1, 11}));
}

// Simple clauses (`x in a.b`) are read without the parser. A trailing comment changes no
// result but sends a clause through the parser, so every clause made of these pieces, up to
// five of them, must read the same with and without one.
TEST(PythonLoopClauses, SimpleClausesReadAsTheParserReadsThem) {
  constexpr std::string_view kPieces[] = {"x", "in", " ", ".", "b2", "if", "\t", "\n", "None", "_", ",", "\xC3\xA9"};
  // Counts the clauses that gave one target and one name read, so that the test cannot pass with
  // both ways refusing everything.
  std::size_t read = 0;
  std::string clause;
  // The lambda takes itself as a parameter because it cannot name itself while being defined. The
  // void return type is needed by ASSERT_EQ, which returns on failure; that skips the longer
  // clauses below this one, and the caller's loop goes on.
  const auto visit = [&](auto&& self, int depth) -> void {
    const auto direct = python_extract_loop_variables(clause);
    const auto parsed = python_extract_loop_variables(clause + " #");
    ASSERT_EQ(direct.has_value(), parsed.has_value()) << clause;
    if (direct) {
      EXPECT_EQ(direct->loop_variables, parsed->loop_variables) << clause;
      EXPECT_EQ(direct->used_names, parsed->used_names) << clause;
      read += direct->used_names.size() == 1 && direct->loop_variables.size() == 1;
    }
    // Twelve pieces at depths 0 to 5 make 1 + 12 + 144 + 1728 + 20736 + 248832 = 271453 clauses,
    // each read twice, so one more level would cost about twelve times as much.
    if (depth == 5) return;
    for (std::string_view piece : kPieces) {
      const std::size_t size = clause.size();
      clause += piece;
      self(self, depth + 1);
      // All levels share one string, so each piece must be cut off again before the next one is
      // tried.
      clause.resize(size);
    }
  };
  visit(visit, 0);
  EXPECT_GT(read, 100u);
}

// Messages are compared in full, including the number printed for the kind of expression found. In
// `x in y), (z` the parenthesis at offset 6 would close the wrapper early and make the whole look
// well formed; it must be reported at its place in the clause instead.
TEST(PythonLoopClauses, Refusals) {
  const std::pair<const char*, std::string> cases[] = {
      {"x.y in z", "Invalid expression type in loop variable: expected variable name, tuple, or starred expression, "
                   "but found: Discriminant(25)"},
      {"[a, b] in z", "Invalid expression type in loop variable: expected variable name, tuple, or starred "
                      "expression, but found: Discriminant(29)"},
      {"a in b for c[0] in d", "Invalid expression type in loop variable: expected variable name, tuple, or starred "
                               "expression, but found: Discriminant(26)"},
      {"() in z", "Tag '<n-for>' 'each' attribute: each 'for ... in ...' clause must have at least one loop "
                  "variable."},
      {"x in y), (z", "Parse error: unmatched ')' at byte range 6..7: ')'"},
  };
  for (const auto& [clause, message] : cases) {
    auto result = python_extract_loop_variables(clause);
    ASSERT_FALSE(result) << clause;
    EXPECT_EQ(result.error().message, message) << clause;
  }
  auto incomplete = python_extract_loop_variables("x in");
  ASSERT_FALSE(incomplete);
  EXPECT_TRUE(incomplete.error().message.starts_with("Parse error: ")) << incomplete.error().message;
  // The range lies on the wrapper's closing parenthesis, past the clause: no snippet.
  EXPECT_TRUE(incomplete.error().message.ends_with("at byte range 5..6")) << incomplete.error().message;
  // Only the refusal is checked, not its wording.
  auto await = python_extract_loop_variables("x in (await y)");
  ASSERT_FALSE(await);
}

// The walrus target goes to `assigned` and not to `referenced`. The comment's content starts after
// the `#` at offset 21, so it includes the space and runs from 22 to 26, at column 23.
TEST(PythonExpressions, WalrusTargetsAreAssignedNotRead) {
  auto result = python_parse_expression("(total := price * 2) # why");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(names(result->referenced), (Names{"price"}));
  EXPECT_EQ(names(result->assigned), (Names{"total"}));
  ASSERT_EQ(result->comments.size(), 1u);
  EXPECT_EQ(result->comments[0].content, (NameOccurrence{" why", 22, 26, 1, 23}));
}

// The text must be one identifier and nothing else: surrounding spaces, parentheses and a comment
// are refused although Python would read the same name through them, and `None` is refused as a
// keyword.
TEST(FillIdentifiers, OnlyOnePlainIdentifierPasses) {
  const Token accepted{"item", 0, 4, {1, 1}};
  EXPECT_TRUE(validate_fill_identifier(accepted, "item"));
  for (const char* refused : {"item.name", " item", "(item)", "item # note", "None", "1x", "a, b", "x := 1"}) {
    const std::string text = refused;
    auto checked = validate_fill_identifier(Token{text, 0, text.size(), {1, 1}}, text);
    ASSERT_FALSE(checked) << refused;
    // Compares the message up to the opening quote, which leaves out the refused text that
    // follows.
    EXPECT_NE(parse_error_message(checked.error()).find("<n-fill> data bindings require valid Python identifiers, got \""),
              std::string::npos);
  }
}

}  // namespace
}  // namespace template_parser
