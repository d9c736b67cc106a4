#pragma once
// What kind of tag or attribute a name denotes, for the checks of element finishing.
// Comparisons are on bytes; where case is ignored only ASCII letters fold, and the `n-` prefix
// is compared exactly.
#include <string>
#include <string_view>
#include <vector>

#include "template_tree/syntax_tree.h"

namespace tag_vocabulary {

using template_tree::HtmlStartTag;
using template_tree::Token;

// `n-` followed by the rest of a reserved structural tag, the rest ignoring case.
bool is_reserved_structural_tag(std::string_view name);

// A component: begins with `n-`, is not `n-element` and not a reserved structural tag.
bool is_component_tag(std::string_view name);

// Names that do not begin with `n-`, and `n-element`.
bool is_plain_element(std::string_view name);

// An event binding: after one leading `n-`, begins with `@` or `x-on:`.
bool is_client_event_attribute(std::string_view name);

// `$n-props`, `n-$n-props`, and the event bindings.
bool is_client_directive_attribute(std::string_view name);

std::string ascii_lowercase(std::string_view text);

// A tag that loops itself through an `n-for` attribute: not `n-for` or `n-fill`, and it
// introduces names (`introduced`). Its loop variables are hidden from its other,
// non-control-flow attributes.
bool carries_own_loop(const HtmlStartTag& start_tag, const std::vector<Token>& introduced);

}  // namespace tag_vocabulary
