/*
 * Pins the built-in rules for tags and the table of which tag may continue which. The rules are
 * looked up by tag name in one shared map, and the continuation table is asked through a function
 * that gives no value for a tag that continues nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tag_vocabulary/tag_rules.h"
#include "tag_vocabulary/tag_tables.h"

namespace tag_vocabulary {
namespace {

TEST(TagRules, BuiltinRulesCoverTheReservedTagsAndTheTwoDynamicTags) {
  const TagRulesMap& rules = builtin_tag_rules();
  EXPECT_EQ(&rules, &builtin_tag_rules());
  EXPECT_EQ(rules.size(), 10u);
  for (std::string_view tag : kReservedTagNames) EXPECT_TRUE(rules.contains(tag)) << tag;

  const TagRules& fill = rules.at("n-fill");
  EXPECT_EQ(fill.allowed_attrs, (AttributeGroups{{"name", "n-name"}, {"data"}, {"fallback"}}));
  // "n-bind" is in the required group but in no allowed group, so neither list can be derived from
  // the other.
  EXPECT_EQ(fill.required_attrs, (AttributeGroups{{"name", "n-name", "n-bind"}}));
  EXPECT_EQ(rules.at("n-if").allowed_attrs, (AttributeGroups{{"cond"}}));
  EXPECT_EQ(rules.at("n-for").required_attrs, (AttributeGroups{{"each"}}));
  // An empty list and no list differ: here the optional must hold an empty list, while the tags in
  // the next loop must hold no value.
  for (const char* none_allowed : {"n-else", "n-empty", "n-raw"}) {
    EXPECT_EQ(rules.at(none_allowed).allowed_attrs, AttributeGroups{}) << none_allowed;
    EXPECT_TRUE(rules.at(none_allowed).required_attrs.empty());
  }
  for (const char* any_allowed : {"n-slot", "n-component", "n-element"}) {
    EXPECT_FALSE(rules.at(any_allowed).allowed_attrs.has_value()) << any_allowed;
  }
  EXPECT_EQ(rules.at("n-component").required_attrs, (AttributeGroups{{"is", "n-is", "n-bind"}}));
  EXPECT_FALSE(rules.at("n-component").allowed_slots.has_value());
  EXPECT_EQ(rules.at("n-element").allowed_slots, std::vector<std::string>{"default"});
  for (const auto& [tag, rule] : rules) {
    EXPECT_TRUE(rule.required_slots.empty()) << tag;
    EXPECT_TRUE(rule.slot_data_fields.empty()) << tag;
  }
}

TEST(TagRules, ContinuationTable) {
  // False both for a tag without predecessors and for a previous tag that is not among them, which
  // is why "n-if" is checked on the optional itself below.
  auto follows = [](std::string_view tag, std::string_view previous) {
    auto predecessors = continuation_predecessors(tag);
    return predecessors && std::ranges::find(*predecessors, previous) != predecessors->end();
  };
  EXPECT_TRUE(follows("n-else", "n-elif"));
  EXPECT_TRUE(follows("n-elif", "n-if"));
  EXPECT_FALSE(follows("n-else", "n-for"));
  EXPECT_TRUE(follows("n-empty", "n-for"));
  EXPECT_FALSE(follows("n-empty", "n-if"));
  EXPECT_FALSE(continuation_predecessors("n-if").has_value());
  EXPECT_EQ(continuation_tag_table().size(), 3u);
}

}  // namespace
}  // namespace tag_vocabulary
