/*
 * Answers questions about names with one ASCII case-insensitive comparison and one helper that
 * puts an exact `n-` prefix before it, on which the element and component tests and the `is`
 * attribute tests are built.
 */
#include "tag_vocabulary/tag_classifiers.h"

#include <algorithm>

#include "tag_vocabulary/tag_tables.h"

namespace tag_vocabulary {
namespace {

constexpr char ascii_lower(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte; }

// "n-" exactly, then `rest` ignoring case.
bool is_prefixed_ignoring_case(std::string_view name, std::string_view rest) {
  // `n-ELEMENT` matches `element`, `N-element` does not; the prefix test also guarantees the two
  // bytes that substr(2) skips.
  return name.starts_with("n-") && equals_ignoring_ascii_case(name.substr(2), rest);
}

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Ranges of different length compare unequal, so `elements` does not match `element`.
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool is_control_flow_tag_name(std::string_view name) {
  return std::ranges::find(kControlFlowTagNames, name) != kControlFlowTagNames.end();
}

bool is_dynamic_element_tag_name(std::string_view name) { return is_prefixed_ignoring_case(name, "element"); }

bool is_component_reference_tag_name(std::string_view name) { return is_prefixed_ignoring_case(name, "component"); }

bool is_is_attribute(std::string_view tag_name, std::string_view attribute_name) {
  if (is_dynamic_element_tag_name(tag_name)) return equals_ignoring_ascii_case(attribute_name, "is");
  return is_component_reference_tag_name(tag_name) && attribute_name == "is";
}

bool is_prefixed_is_attribute(std::string_view tag_name, std::string_view attribute_name) {
  // On `n-element`, `n-IS` passes; on `n-component` only the exact `n-is` does.
  if (is_dynamic_element_tag_name(tag_name)) return is_prefixed_ignoring_case(attribute_name, "is");
  return is_component_reference_tag_name(tag_name) && attribute_name == "n-is";
}

}  // namespace tag_vocabulary
