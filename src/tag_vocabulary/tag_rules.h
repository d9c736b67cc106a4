#pragma once
// Which attributes and slots a tag accepts and requires: the rules of the reserved tags,
// `n-component` and `n-element` are built in; callers add rules for their own tags.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tag_vocabulary {

// Attribute names; the names of one group are mutually exclusive (allowed) or alternatives
// (required).
using AttributeGroups = std::vector<std::vector<std::string>>;

struct TagRules {
  std::optional<AttributeGroups> allowed_attrs;  // absent: any attribute
  AttributeGroups required_attrs;                // one name of every group must be present
  std::optional<std::vector<std::string>> allowed_slots;  // absent: any slot name
  std::vector<std::string> required_slots;
  // Slot name -> its data fields; a slot missing here has an unknown data shape.
  std::map<std::string, std::vector<std::string>> slot_data_fields;
  bool operator==(const TagRules&) const = default;
};

// Tag name -> rules. User rules are keyed by the tag name as the caller spelled it.
using TagRulesMap = std::map<std::string, TagRules, std::less<>>;

// The rules of the eight reserved tags, `n-component` and `n-element`, built on first use and
// shared read-only by every thread afterwards.
const TagRulesMap& builtin_tag_rules();

// A control-flow tag and the tags it may directly follow, in table order.
struct ContinuationRule {
  std::string_view tag;
  std::span<const std::string_view> may_follow;
};

// `n-elif` and `n-else` follow `n-if` or `n-elif`; `n-empty` follows `n-for`.
std::span<const ContinuationRule> continuation_tag_table();

// The tags `tag` may directly follow; absent when `tag` is no continuation tag.
std::optional<std::span<const std::string_view>> continuation_predecessors(std::string_view tag);

}  // namespace tag_vocabulary
