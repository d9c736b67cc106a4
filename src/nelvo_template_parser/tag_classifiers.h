#pragma once
// What kind of tag or attribute a name denotes. Comparisons are on bytes; where case is
// ignored only ASCII letters fold, and the `n-` prefix is compared exactly unless said otherwise.
#include <string_view>

namespace nelvo_template_parser {

// `n-` followed by one of the reserved structural tags' rest, the rest ASCII case-insensitive.
bool is_reserved_structural_tag(std::string_view name);

// `n-` followed by `element`, the rest ASCII case-insensitive.
bool is_n_element(std::string_view name);
// `n-` followed by `component`, the rest ASCII case-insensitive.
bool is_n_component(std::string_view name);

// A component: begins with `n-`, is not `n-element` and not a reserved structural tag.
bool is_component_tag(std::string_view name);

// Names that do not begin with `n-`, and `n-element`.
bool is_plain_element(std::string_view name);

// The static `is` of `n-element` (any case) and of `n-component` (exactly `is`).
bool is_is_attribute(std::string_view tag, std::string_view attribute);
// The dynamic `n-is` of `n-element` (`n-` then `is` in any case) and of `n-component` (exact).
bool is_prefixed_is_attribute(std::string_view tag, std::string_view attribute);

// `$n-props`, `n-$n-props`, and names that after one leading `n-` begin with `@` or `x-on:`.
bool is_client_directive_attribute(std::string_view name);

// An event binding of a component: after one leading `n-`, begins with `@` or `x-on:`.
bool is_client_event_attribute(std::string_view name);

// The five control-flow tags, exactly.
bool is_control_flow_tag(std::string_view name);

bool ascii_iequals(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);

}  // namespace nelvo_template_parser
