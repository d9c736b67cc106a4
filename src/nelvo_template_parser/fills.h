#pragma once
// The `<n-fill>` children of a component body: the fills themselves, looking through
// control-flow tags, and the predicates about what may stand beside them.
#include <span>
#include <vector>

#include "nelvo_template_parser/syntax_tree.h"

namespace nelvo_template_parser {

struct FillEntry {
  const Node* node;      // valid while the body it was found in is neither changed nor destroyed
  bool in_loop;          // inside an `n-for` tag
  bool in_control_flow;  // inside any control-flow tag
};

// The `<n-fill>` nodes among `elements` and inside the bodies of control-flow tags, in document
// order. Other nodes are not entered.
std::vector<FillEntry> collect_direct_fills(std::span<const TemplateElement> elements);

}  // namespace nelvo_template_parser
