/*
 * Attaches a finished node to the body of the innermost open tag, or to the top level when no tag
 * is open. finish_node first records whether a body holds fills, then attach copies the node's
 * slots, comments and used variables into the parent's lists and moves the node in as an element.
 * A body's slots go up again when its own node is attached, so inner nodes must be finished before
 * the tag around them.
 */
#include "nelvo_template_parser/element_finishing.h"

#include <optional>

#include "nelvo_template_parser/fills.h"

namespace nelvo_template_parser {
namespace {

template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The slot an `<n-slot>` defines when its name is static. The last of the deciding attributes
// wins, as it does when the template runs.
std::optional<StaticNamedSlot> static_slot_of(const HtmlStartTag& start_tag) {
  std::optional<Token> name;
  bool decided = false;
  for (auto attr = start_tag.attrs.rbegin(); attr != start_tag.attrs.rend() && !decided; ++attr) {
    const std::string& key = attr->key.content;
    // The walk runs backwards, so the first hit is the last one written: `name="a" n-bind="x"` has
    // no static name, while `n-bind="x" name="a"` is `a`.
    if (key == "n-name" || key == "n-bind") return std::nullopt;
    if (key == "name") {
      if (!attr->inner_value) return std::nullopt;
      name = *attr->inner_value;
      decided = true;
    }
  }
  // With no deciding attribute the slot is `default`, placed at the start tag because there is no
  // name token to point to.
  if (!name) {
    name = Token{"default", start_tag.token.start_index, start_tag.token.end_index, start_tag.token.line_col};
  }
  // Three states: false when nothing decides, true for `required`, and empty when `n-required` or
  // `n-bind` leaves it to run time. The last deciding attribute wins here too.
  std::optional<bool> required = false;
  for (auto attr = start_tag.attrs.rbegin(); attr != start_tag.attrs.rend(); ++attr) {
    const std::string& key = attr->key.content;
    if (key == "n-required" || key == "n-bind") {
      required.reset();
      break;
    }
    if (key == "required") {
      required = true;
      break;
    }
  }
  return StaticNamedSlot{std::move(*name), required};
}

void attach(Node node, std::vector<StaticNamedSlot> pending_slots, Template& parent) {
  if (node.name() == "n-slot") {
    // A slot whose name is not static is left out of the list; the node itself is still attached.
    if (std::optional<StaticNamedSlot> slot = static_slot_of(node.start_tag())) parent.slots.push_back(std::move(*slot));
  }
  parent.slots.insert(parent.slots.end(), std::make_move_iterator(pending_slots.begin()),
                      std::make_move_iterator(pending_slots.end()));
  // The lists are copied, not moved, because the node keeps its own. This has to happen before the
  // node is moved into the parent below.
  std::visit(
      [&](const auto& n) {
        if constexpr (std::is_same_v<std::decay_t<decltype(n)>, Node::WithBody>) append(parent.slots, n.body.slots);
        append(parent.comments, n.comments);
        append(parent.used_variables, n.used_variables);
      },
      node.variant);
  parent.elements.push_back(TemplateElement{std::move(node)});
}

}  // namespace

ParseResult<void> finish_node(Node node, std::vector<StaticNamedSlot> pending_slots, OpenTags& open,
                              const ParserContext& context) {
  (void)context;
  if (auto* with_body = std::get_if<Node::WithBody>(&node.variant)) {
    // The entries found point into the body, so only whether there are any is kept.
    with_body->contains_fills = !collect_direct_fills(with_body->body.elements).empty();
  }
  attach(std::move(node), std::move(pending_slots), open.current());
  return {};
}

ParseResult<void> check_tag_rules(const HtmlStartTag&, const TagRulesMap&, std::string_view) { return {}; }
ParseResult<void> check_client_props_directive(const HtmlStartTag&, std::string_view) { return {}; }
ParseResult<void> check_node_metadata_placement(const HtmlStartTag&, std::string_view) { return {}; }

}  // namespace nelvo_template_parser
