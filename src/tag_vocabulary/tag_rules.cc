/*
 * Holds the built-in tag rules as constexpr tables of views and copies them, on first request,
 * into the owning map that callers read. The order of control-flow tags is kept apart, in a table
 * computed at compile time from the tag groups and searched by tag.
 */
#include "tag_vocabulary/tag_rules.h"

#include <array>
#include <cstddef>

#include "tag_vocabulary/tag_tables.h"

namespace tag_vocabulary {
namespace {

using Names = std::span<const std::string_view>;
using Groups = std::span<const Names>;

constexpr std::string_view kCond[] = {"cond"};
constexpr std::string_view kEach[] = {"each"};
constexpr std::string_view kFillName[] = {"name", "n-name"};
constexpr std::string_view kFillData[] = {"data"};
constexpr std::string_view kFillFallback[] = {"fallback"};
constexpr std::string_view kFillRequired[] = {"name", "n-name", "n-bind"};
constexpr std::string_view kIsRequired[] = {"is", "n-is", "n-bind"};
constexpr std::string_view kDefaultSlot[] = {"default"};

constexpr Names kCondGroups[] = {kCond};
constexpr Names kEachGroups[] = {kEach};
// `name` and `n-name` share a group and so exclude each other, while `data` and `fallback` sit in
// groups of their own and may accompany either.
constexpr Names kFillAllowedGroups[] = {kFillName, kFillData, kFillFallback};
constexpr Names kFillRequiredGroups[] = {kFillRequired};
constexpr Names kIsRequiredGroups[] = {kIsRequired};

// No built-in rule requires a slot or declares slot data.
struct BuiltinRule {
  std::string_view tag;
  // Absent admits any attribute, while a present but empty list admits none: `n-slot` has the
  // first, `n-else` the second.
  std::optional<Groups> allowed_attrs;
  Groups required_attrs;
  std::optional<Names> allowed_slots;
};

constexpr std::array<BuiltinRule, 10> kBuiltinRules = {{
    {"n-if", Groups(kCondGroups), kCondGroups, std::nullopt},
    {"n-elif", Groups(kCondGroups), kCondGroups, std::nullopt},
    {"n-else", Groups(), {}, std::nullopt},
    {"n-for", Groups(kEachGroups), kEachGroups, std::nullopt},
    {"n-empty", Groups(), {}, std::nullopt},
    {"n-raw", Groups(), {}, std::nullopt},
    {"n-fill", Groups(kFillAllowedGroups), kFillRequiredGroups, std::nullopt},
    {"n-slot", std::nullopt, {}, std::nullopt},
    {"n-component", std::nullopt, kIsRequiredGroups, std::nullopt},
    {"n-element", std::nullopt, kIsRequiredGroups, Names(kDefaultSlot)},
}};

// Every tag of a group but its head, with the tags of the group it may follow.
constexpr auto kContinuationTagTable = [] {
  // Each group has one head, left out here, so names minus groups is the row count: five names in
  // two groups give three rows.
  std::array<ContinuationRule, kControlFlowTagNames.size() - kControlFlowTagGroups.size()> table{};
  std::size_t next = 0;
  for (const ControlFlowTagGroup& group : kControlFlowTagGroups) {
    for (std::string_view tag : group.continuations()) table[next++] = {tag, group.continued_tags()};
  }
  return table;
}();

std::vector<std::string> names_of(Names names) { return {names.begin(), names.end()}; }

AttributeGroups groups_of(Groups groups) {
  AttributeGroups copied;
  for (Names names : groups) copied.push_back(names_of(names));
  return copied;
}

TagRulesMap build_builtin_tag_rules() {
  TagRulesMap rules;
  for (const BuiltinRule& row : kBuiltinRules) {
    TagRules& entry = rules[std::string(row.tag)];
    // A second row for the same tag would replace the first, not add to it.
    entry = TagRules{};
    if (row.allowed_attrs) entry.allowed_attrs = groups_of(*row.allowed_attrs);
    entry.required_attrs = groups_of(row.required_attrs);
    if (row.allowed_slots) entry.allowed_slots = names_of(*row.allowed_slots);
  }
  return rules;
}

}  // namespace

const TagRulesMap& builtin_tag_rules() {
  // Built once under the compiler's one-time guard, then only read, by any thread; never
  // destroyed, as threads may still read it while the process exits.
  static const TagRulesMap& rules = *new TagRulesMap(build_builtin_tag_rules());
  return rules;
}

std::span<const ContinuationRule> continuation_tag_table() { return kContinuationTagTable; }

// A group's head, such as `n-if`, has no row and gets nullopt, as does a tag that is not control
// flow; the match is exact, so `N-ELSE` gets nullopt too.
std::optional<std::span<const std::string_view>> continuation_predecessors(std::string_view tag) {
  for (const ContinuationRule& rule : kContinuationTagTable) {
    if (rule.tag == tag) return rule.may_follow;
  }
  return std::nullopt;
}

}  // namespace tag_vocabulary
