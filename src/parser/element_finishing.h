#pragma once
// The checks every finished element passes before it is attached to its parent, and the
// attachment itself.
#include <string_view>
#include <vector>

#include "parser/open_tags.h"
#include "parser/parse_result.h"
#include "parser/parser_context.h"

namespace nelvo_template_parser {

// Checks `node` where it stands and attaches it, with its comments and slots, to the current
// lists. On failure nothing is attached.
ParseResult<void> finish_node(Node&& node, std::vector<StaticNamedSlot>&& pending_slots, OpenTags& open,
                              const ParserContext& context);

}  // namespace nelvo_template_parser
