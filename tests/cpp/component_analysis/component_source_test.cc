/*
 * Checks the facts analyze_component_js draws from the init function of a `$component` call: free
 * names, uses of the destructured parameters and writes to properties of `scope`, all as half-open
 * byte ranges. Source that does not parse still gives a value, with `ok` false and no facts.
 */
#include "component_analysis/component_source.h"

#include <gtest/gtest.h>

namespace {

using component_analysis::analyze_component_js;

TEST(ComponentSource, FactsOfOneInitializer) {
  auto facts = analyze_component_js("$component({ init({ scope, count }) { scope.total = Math.max(count, limit); } })");
  ASSERT_TRUE(facts.has_value());
  ASSERT_TRUE(facts->ok);
  // The parameters bind `scope` and `count`, and `max` is a member name, so none of them is free.
  EXPECT_EQ(facts->free_references.names, (std::vector<std::string>{"Math", "limit"}));
  EXPECT_EQ(facts->free_references.references,
            (std::vector<component_analysis::FreeReference>{{0, 52, 56}, {1, 68, 73}}));
  ASSERT_EQ(facts->init_parameters.size(), 2u);
  EXPECT_EQ(facts->init_parameters[1].references, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{61, 66}}));
  // The name spans 44 to 49; its value, the whole Math.max call without the semicolon, spans 52 to
  // 74.
  EXPECT_EQ(facts->scope_writes, (std::vector<component_analysis::ScopeWrite>{{"total", 44, 49, 52, 74}}));
}

TEST(ComponentSource, MalformedSourceHasNoFacts) {
  auto facts = analyze_component_js("$component({ init({ scope }) { scope.a = } })");
  ASSERT_TRUE(facts.has_value());
  EXPECT_FALSE(facts->ok);
  EXPECT_TRUE(facts->free_references.references.empty() && facts->init_parameters.empty() && facts->scope_writes.empty());
}

TEST(ComponentSource, EveryTruncationIsAnsweredWithoutFault) {
  std::string source =
      "$component({ async init({ scope, items: [first] = [], count: c = 0 }) { Object.assign(scope, { a: 1, b }); "
      "for (const x of xs) scope[`k`] = x; class K { static { scope.s = 1 } } scope = null } })";
  for (std::size_t end = 0; end <= source.size(); ++end) {
    auto facts = analyze_component_js(std::string_view(source).substr(0, end));
    ASSERT_TRUE(facts.has_value());
    for (const auto& write : facts->scope_writes) EXPECT_LE(write.value_end, end);
  }
}

}  // namespace
