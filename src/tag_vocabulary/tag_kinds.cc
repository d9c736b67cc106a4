/*
 * Sorts tag and attribute names into kinds. Names with `n-` split into reserved tags, `n-element`
 * and components, the last being what remains, so a tag added to kReservedTagNames stops counting
 * as a component.
 */
#include "tag_vocabulary/tag_kinds.h"

#include <algorithm>

#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_tables.h"

namespace tag_vocabulary {

using template_tree::HtmlAttr;

bool is_reserved_structural_tag(std::string_view name) {
  // Without the exact prefix test `N-if` would pass too, since the comparison folds the prefix as
  // well.
  return name.starts_with("n-") && std::ranges::any_of(kReservedTagNames, [&](std::string_view tag) {
           return equals_ignoring_ascii_case(name, tag);
         });
}

bool is_component_tag(std::string_view name) {
  return name.starts_with("n-") && !is_dynamic_element_tag_name(name) && !is_reserved_structural_tag(name);
}

bool is_plain_element(std::string_view name) { return !name.starts_with("n-") || is_dynamic_element_tag_name(name); }

bool is_client_event_attribute(std::string_view name) {
  // One prefix is removed at most: `n-@click` leaves `@click`, but `n-n-@click` leaves `n-@click`
  // and fails.
  const std::string_view rest = name.starts_with("n-") ? name.substr(2) : name;
  return rest.starts_with("@") || rest.starts_with("x-on:");
}

bool is_client_directive_attribute(std::string_view name) {
  return name == "$n-props" || name == "n-$n-props" || is_client_event_attribute(name);
}

std::string ascii_lowercase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool carries_own_loop(const HtmlStartTag& start_tag, const std::vector<Token>& introduced) {
  const std::string_view tag = start_tag.name.content;
  // An `n-for` attribute that introduced no names does not count as a loop here.
  return tag != "n-for" && tag != "n-fill" && !introduced.empty() &&
         std::ranges::any_of(start_tag.attrs, [](const HtmlAttr& attr) { return attr.key.content == "n-for"; });
}

}  // namespace tag_vocabulary
