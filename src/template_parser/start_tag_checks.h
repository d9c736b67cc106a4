#pragma once
// Checks of one start tag on its own: the letter case of reserved names, the client props
// directive, where node metadata may stand, and the attributes the tag's rules allow and
// require.
#include <string_view>

#include "tag_vocabulary/tag_rules.h"
#include "template_parser/parse_result.h"
#include "template_tree/syntax_tree.h"

namespace template_parser {

using tag_vocabulary::TagRules;
using tag_vocabulary::TagRulesMap;
using template_tree::HtmlStartTag;
using template_tree::Token;

// `N-` prefixes and reserved tags written in another case. `is_end_tag` selects the "</" form
// of the suggestion.
ParseResult<void> check_structural_tag_case(const Token& name, bool is_end_tag, std::string_view source);

// The client props directive (`$n-props`, `n-$n-props`): spelling, value and placement.
ParseResult<void> check_client_props_directive(const HtmlStartTag& start_tag, std::string_view source);

// `#n-key` and `#n-ignore` stand only on elements and components.
ParseResult<void> check_node_metadata_placement(const HtmlStartTag& start_tag, std::string_view source);

// The rules of a tag: built-in rules first (`n-component` and `n-element` in any case), then
// the caller's under the ASCII-lower-cased name. Null when neither has an entry.
const TagRules* find_tag_rules(std::string_view tag_name, const TagRulesMap& user_rules);

// The allowed and required attributes of the tag's rules.
ParseResult<void> check_tag_rules(const HtmlStartTag& start_tag, const TagRulesMap& user_rules,
                                  std::string_view source);

}  // namespace template_parser
