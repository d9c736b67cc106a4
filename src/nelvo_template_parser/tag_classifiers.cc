/*
 * Sorts tag and attribute names into kinds by comparing bytes, with no state and no allocation
 * outside ascii_lower. The tag predicates build on one another: a component is whatever starts
 * with `n-` once `n-element` and the reserved names are ruled out. Attribute predicates that take
 * a tag apply a looser case rule for `n-element` than for `n-component`.
 */
#include "nelvo_template_parser/tag_classifiers.h"

#include <algorithm>
#include <array>
#include <string>

#include "nelvo_template_parser/tag_tables.h"

namespace nelvo_template_parser {
namespace {

constexpr std::array<std::string_view, 5> kControlFlowTags = {"n-if", "n-elif", "n-else", "n-for", "n-empty"};

// Does not depend on the locale, and leaves non-ASCII bytes as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `n-` exactly, then `rest` ASCII case-insensitively.
bool is_prefixed(std::string_view name, std::string_view rest) {
  return name.starts_with("n-") && ascii_iequals(name.substr(2), rest);
}

// Removes one prefix at most: "n-n-@x" becomes "n-@x".
std::string_view without_n_prefix(std::string_view name) { return name.starts_with("n-") ? name.substr(2) : name; }

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  // The size test must come first, since std::equal is given no end for `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lower(c);
  return lowered;
}

// The prefix test keeps `n-` exact although the comparison folds the whole name: "n-IF" is
// reserved, "N-if" is not.
bool is_reserved_structural_tag(std::string_view name) {
  return name.starts_with("n-") &&
         std::ranges::any_of(kReservedTagNames, [&](std::string_view tag) { return ascii_iequals(name, tag); });
}

bool is_n_element(std::string_view name) { return is_prefixed(name, "element"); }
bool is_n_component(std::string_view name) { return is_prefixed(name, "component"); }

// `n-component` itself passes, as does a bare "n-".
bool is_component_tag(std::string_view name) {
  return name.starts_with("n-") && !is_n_element(name) && !is_reserved_structural_tag(name);
}

bool is_plain_element(std::string_view name) { return !name.starts_with("n-") || is_n_element(name); }

bool is_is_attribute(std::string_view tag, std::string_view attribute) {
  return (is_n_element(tag) && ascii_iequals(attribute, "is")) || (is_n_component(tag) && attribute == "is");
}

bool is_prefixed_is_attribute(std::string_view tag, std::string_view attribute) {
  return (is_n_element(tag) && is_prefixed(attribute, "is")) || (is_n_component(tag) && attribute == "n-is");
}

bool is_client_event_attribute(std::string_view name) {
  const std::string_view rest = without_n_prefix(name);
  return rest.starts_with("@") || rest.starts_with("x-on:");
}

bool is_client_directive_attribute(std::string_view name) {
  return name == "n-$n-props" || name == "$n-props" || is_client_event_attribute(name);
}

// Case matters here, so "n-IF" is reserved yet not a control-flow tag.
bool is_control_flow_tag(std::string_view name) {
  return std::ranges::find(kControlFlowTags, name) != kControlFlowTags.end();
}

}  // namespace nelvo_template_parser
