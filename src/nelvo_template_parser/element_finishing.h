#pragma once
// The checks every finished element passes before it is attached to its parent, and the
// attachment itself.
#include <string_view>
#include <vector>

#include "nelvo_template_parser/parse_result.h"
#include "nelvo_template_parser/parser_context.h"

namespace nelvo_template_parser {

// Everything gathered between a start tag and its end tag.
struct OpenTagFrame {
  HtmlStartTag start_tag;
  Template body;
  std::vector<Token> introduced_variables;
  std::vector<StaticNamedSlot> pending_slots;  // from the templates nested in its attribute values
};

// The lists a finished node is attached to: the innermost open tag's body, or the top level.
struct OpenTags {
  std::vector<OpenTagFrame> frames;
  Template top_level;

  Template& current() { return frames.empty() ? top_level : frames.back().body; }
};

// Checks `node` where it stands and attaches it, with its comments, used variables and slots,
// to the current lists. On failure nothing is attached.
ParseResult<void> finish_node(Node node, std::vector<StaticNamedSlot> pending_slots, OpenTags& open,
                              const ParserContext& context);

// The client props directive (`$n-props`, `n-$n-props`): spelling, value and placement.
ParseResult<void> check_client_props_directive(const HtmlStartTag& start_tag, std::string_view source);
// `#n-key` and `#n-ignore` stand only on elements and components.
ParseResult<void> check_node_metadata_placement(const HtmlStartTag& start_tag, std::string_view source);

// The allowed and required attributes of the tag's rules, built-in or the caller's.
ParseResult<void> check_tag_rules(const HtmlStartTag& start_tag, const TagRulesMap& user_rules,
                                  std::string_view source);

}  // namespace nelvo_template_parser
