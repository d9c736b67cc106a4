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
  bool holds_fill = false;                     // some element of the body is an `<n-fill>`
};

// The lists a finished node is attached to: the innermost open tag's body, or the top level.
struct OpenTags {
  std::vector<OpenTagFrame> frames;
  Template top_level;
  bool top_level_holds_fill = false;

  Template& current() { return frames.empty() ? top_level : frames.back().body; }
  bool& current_holds_fill() { return frames.empty() ? top_level_holds_fill : frames.back().holds_fill; }
};

// Checks `node` where it stands and attaches it, with its comments and slots, to the current
// lists. On failure nothing is attached.
ParseResult<void> finish_node(Node&& node, std::vector<StaticNamedSlot>&& pending_slots, OpenTags& open,
                              const ParserContext& context);

}  // namespace nelvo_template_parser
