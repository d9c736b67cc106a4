/*
 * Checks which free names analyze_browser_source finds in a snippet and at which bytes. A result
 * has two layers: the outer one must hold a value even for source that does not parse, and the
 * inner `ok` tells whether it parsed. References hold an index into a shared name list, so a
 * helper swaps the index for the text before the tests compare them.
 */
#include "component_analysis/browser_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using component_analysis::analyze_browser_source;
using component_analysis::BrowserMode;

struct Named {
  std::string name;
  // The range is half open: a one-letter name at byte 7 is 7 to 8.
  std::uint32_t start;
  std::uint32_t end;
  friend bool operator==(const Named&, const Named&) = default;
};

// The references with their names spelled out.
std::vector<Named> named(const component_analysis::FreeReferences& free) {
  std::vector<Named> out;
  for (const auto& reference : free.references) out.push_back({free.names[reference.name], reference.start, reference.end});
  return out;
}

TEST(BrowserSource, ModesAreExactNames) {
  EXPECT_EQ(component_analysis::browser_mode_named("expression"), BrowserMode::expression);
  EXPECT_EQ(component_analysis::browser_mode_named("statement"), BrowserMode::statement);
  EXPECT_FALSE(component_analysis::browser_mode_named("Expression"));
  EXPECT_FALSE(component_analysis::browser_mode_named(""));
}

TEST(BrowserSource, OffsetsAreBytesOfTheInput) {
  // The accented letter takes two bytes in UTF-8, so `x` sits at byte 7; counting characters would
  // give 6.
  auto result = analyze_browser_source("'\xC3\xA9' + x", BrowserMode::expression);
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->ok);
  EXPECT_EQ(named(result->free), (std::vector<Named>{{"x", 7, 8}}));
}

// The snippet closes the wrapper's parenthesis and opens another, so it parses only once wrapped.
TEST(BrowserSource, ReferencesOutsideTheInputAreLeftOut) {
  // The wrapper's own name resolves; nothing of the wrapper is reported.
  auto result = analyze_browser_source("a); b(", BrowserMode::expression);
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->ok);
  EXPECT_EQ(named(result->free), (std::vector<Named>{{"a", 0, 1}, {"b", 4, 5}}));
}

TEST(BrowserSource, SortsByStartEndAndName) {
  auto result = analyze_browser_source("b; a; b", BrowserMode::statement);
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->ok);
  EXPECT_EQ(named(result->free), (std::vector<Named>{{"b", 0, 1}, {"a", 3, 4}, {"b", 6, 7}}));
  EXPECT_EQ(result->free.names.size(), 2u);  // each name once
}

TEST(BrowserSource, FailureHasNoReferences) {
  // Declaring `a` twice with let is an early error, and the free `b` after it must not be reported
  // either.
  auto result = analyze_browser_source("let a; let a; b", BrowserMode::statement);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->ok);
  EXPECT_TRUE(result->free.references.empty() && result->free.names.empty());
}

TEST(BrowserSource, EveryTruncationIsAnsweredWithoutFault) {
  std::string snippet =
      "const { a, b: [c = 1, ...d] } = await load(`/x/${id}`); class K extends B { #n = 0; get n() { return this.#n } }"
      " items.filter(i => i.done).map(({ id }) => ({ id, label: t ?? 'x' }))";
  // Runs from the empty prefix to the full text. `ok` is not checked, since many cuts end inside a
  // construct.
  for (std::size_t end = 0; end <= snippet.size(); ++end) {
    for (BrowserMode mode : {BrowserMode::expression, BrowserMode::statement}) {
      auto result = analyze_browser_source(std::string_view(snippet).substr(0, end), mode);
      ASSERT_TRUE(result.has_value());
      for (const auto& reference : result->free.references) EXPECT_LE(reference.end, end);
    }
  }
}

}  // namespace
