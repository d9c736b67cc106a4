#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tag_vocabulary {

// Elements that never have content or an end tag.
inline constexpr std::array<std::string_view, 14> kHtmlVoidElements = {
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};

// Structural tags of the template language.
inline constexpr std::array<std::string_view, 8> kReservedTagNames = {"n-if",    "n-elif", "n-else", "n-for",
                                                                      "n-empty", "n-raw",  "n-fill", "n-slot"};

// A conditional or loop group of reserved tags: the tag that opens it, then the tags that
// continue it in the order they may come. A continuation directly follows any tag of its group
// but the last, which closes the group.
struct ControlFlowTagGroup {
  std::span<const std::string_view> tags;

  constexpr std::string_view head() const { return tags.front(); }
  constexpr std::span<const std::string_view> continuations() const { return tags.subspan(1); }
  constexpr std::span<const std::string_view> continued_tags() const { return tags.first(tags.size() - 1); }
  constexpr bool contains(std::string_view name) const { return std::ranges::find(tags, name) != tags.end(); }
};

namespace detail {
inline constexpr std::array<std::string_view, 3> kIfGroupTags = {"n-if", "n-elif", "n-else"};
inline constexpr std::array<std::string_view, 2> kForGroupTags = {"n-for", "n-empty"};
}  // namespace detail

inline constexpr ControlFlowTagGroup kIfTagGroup{detail::kIfGroupTags};
inline constexpr ControlFlowTagGroup kForTagGroup{detail::kForGroupTags};
// The conditional first: on one tag it wraps the loop.
inline constexpr std::array<ControlFlowTagGroup, 2> kControlFlowTagGroups = {kIfTagGroup, kForTagGroup};

// The reserved tags that open or continue a group, group by group in table order.
inline constexpr auto kControlFlowTagNames = [] {
  std::array<std::string_view, detail::kIfGroupTags.size() + detail::kForGroupTags.size()> names{};
  std::size_t next = 0;
  for (const ControlFlowTagGroup& group : kControlFlowTagGroups) {
    for (std::string_view tag : group.tags) names[next++] = tag;
  }
  return names;
}();

// Attribute names with a meaning of their own to the template language.
inline constexpr std::array<std::string_view, 10> kNelvoDirectiveNames = {
    "n-if", "n-elif", "n-else", "n-for", "n-empty", "n-bind", "#n-key", "#n-ignore", "$n-props", "n-$n-props"};

struct StructuralTagAttributes {
  std::string_view tag;
  std::span<const std::string_view> attributes;
};

namespace detail {
inline constexpr std::array<std::string_view, 1> kCondAttributes = {"cond"};
inline constexpr std::array<std::string_view, 1> kEachAttributes = {"each"};
inline constexpr std::array<std::string_view, 5> kFillAttributes = {"name", "n-name", "data", "fallback", "n-bind"};
inline constexpr std::array<std::string_view, 10> kSlotAttributes = {
    "name", "n-name", "required", "n-required", "n-bind", "n-if", "n-elif", "n-else", "n-for", "n-empty"};
}  // namespace detail

// The attributes each reserved tag understands, in table order.
inline constexpr std::array<StructuralTagAttributes, 8> kStructuralTagAttributeNames = {{
    {"n-if", detail::kCondAttributes},
    {"n-elif", detail::kCondAttributes},
    {"n-else", {}},
    {"n-for", detail::kEachAttributes},
    {"n-empty", {}},
    {"n-raw", {}},
    {"n-fill", detail::kFillAttributes},
    {"n-slot", detail::kSlotAttributes},
}};

}  // namespace tag_vocabulary
