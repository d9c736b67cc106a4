#pragma once
#include <array>
#include <span>
#include <string_view>

namespace nelvo_template_parser {

// Elements that never have content or an end tag.
inline constexpr std::array<std::string_view, 14> kHtmlVoidElements = {
    "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"};

// Structural tags of the template language.
inline constexpr std::array<std::string_view, 8> kReservedTagNames = {"n-if",    "n-elif", "n-else", "n-for",
                                                                      "n-empty", "n-raw",  "n-fill", "n-slot"};

// The reserved tags that open or continue a conditional (`n-if` group) or loop (`n-for` group).
inline constexpr std::array<std::string_view, 5> kControlFlowTagNames = {"n-if", "n-elif", "n-else", "n-for",
                                                                         "n-empty"};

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

}  // namespace nelvo_template_parser
