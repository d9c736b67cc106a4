/*
 * Finds fills with an explicit stack of element lists, so nesting depth does not use up the call
 * stack. Each frame carries the flags that its fills receive, and an inner frame inherits the loop
 * flag.
 */
#include "nelvo_template_parser/fills.h"

#include "nelvo_template_parser/tag_classifiers.h"

namespace nelvo_template_parser {

std::vector<FillEntry> collect_direct_fills(std::span<const TemplateElement> elements) {
  struct Frame {
    std::span<const TemplateElement> elements;
    std::size_t next;
    bool in_loop;
    bool in_control_flow;
  };
  std::vector<FillEntry> fills;
  std::vector<Frame> stack{{elements, 0, false, false}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.elements.size()) {
      stack.pop_back();
      continue;
    }
    // The position advances before a body is entered, so the outer list resumes after that tag
    // once the inner frame is popped.
    const auto* node = std::get_if<Node>(&frame.elements[frame.next++].payload);
    if (node == nullptr) continue;
    const std::string& name = node->name();
    if (name == "n-fill") {
      fills.push_back({node, frame.in_loop, frame.in_control_flow});
    } else if (const auto* with_body = std::get_if<Node::WithBody>(&node->variant);
               with_body != nullptr && is_control_flow_tag_name(name)) {
      // A fill in an `n-if` within an `n-for` still counts as in a loop.
      const bool in_loop = frame.in_loop || name == "n-for";
      stack.push_back({with_body->body.elements, 0, in_loop, true});  // `frame` is not used past this point
    }
  }
  return fills;
}

}  // namespace nelvo_template_parser
