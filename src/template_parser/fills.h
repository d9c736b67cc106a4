#pragma once
// The `<n-fill>` children of a component body: the fills themselves, looking through
// control-flow tags, and what may stand beside them.
#include <span>
#include <vector>

#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_tree::Node;
using template_tree::TemplateElement;

struct FillEntry {
  const Node* node;      // valid while the body it was found in is neither changed nor destroyed
  bool in_loop;          // inside an `n-for` tag
  bool in_control_flow;  // inside any control-flow tag
};

// The `<n-fill>` nodes among `elements` and inside the bodies of control-flow tags, in document
// order. Other nodes are not entered, nor control-flow tags whose `contains_fills` is false: the
// parser sets it as each tag finishes, before its parent looks.
std::vector<FillEntry> collect_direct_fills(std::span<const TemplateElement> elements);

// True when `elements` hold only fills, white-space text and control-flow tags that do too.
bool contains_only_fills(std::span<const TemplateElement> elements);

// A component's fills against its slot rules: allowed, required and duplicate slots, dynamic
// fills, slot-data fields, and nothing but fills beside them. Other tags pass.
ParseResult<void> check_slots_and_fills(const Node& node, const std::vector<FillEntry>& fills,
                                        const ParserContext& context);

}  // namespace template_parser
