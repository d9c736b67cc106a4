#pragma once
// Small questions about tag and attribute names. All comparisons are on bytes; where case is
// ignored only ASCII letters are folded, and the prefix `n-` is compared exactly.
#include <string_view>

namespace tag_vocabulary {

// ASCII letters folded; every other byte compared exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// `n-if`, `n-elif`, `n-else`, `n-for` or `n-empty`, exactly.
bool is_control_flow_tag_name(std::string_view name);

// "n-" then "element" (9 bytes) or "component" (11 bytes) ignoring case.
bool is_dynamic_element_tag_name(std::string_view name);
bool is_component_reference_tag_name(std::string_view name);

// `is` on `n-element` (ignoring case) or on `n-component` (exactly).
bool is_is_attribute(std::string_view tag_name, std::string_view attribute_name);
// `n-is` on `n-element` (the `is` ignoring case) or on `n-component` (exactly).
bool is_prefixed_is_attribute(std::string_view tag_name, std::string_view attribute_name);

}  // namespace tag_vocabulary
