#pragma once
// The checks every finished element passes before it is attached to its parent, and the
// attachment itself.
#include <string_view>
#include <vector>

#include "template_parser/open_tags.h"
#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_tree::Node;

// Checks `node` where it stands and attaches it, with its comments and slots, to the current
// lists. On failure nothing is attached.
ParseResult<void> finish_node(Node&& node, std::vector<StaticNamedSlot>&& pending_slots, OpenTags& open,
                              const ParserContext& context);

}  // namespace template_parser
