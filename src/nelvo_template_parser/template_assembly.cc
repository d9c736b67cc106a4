/*
 * Builds template nodes from parsed tags and works out which variables each part of the tree
 * reads. The two assemble functions gather comments and leave a node's used variables empty.
 * collect_used_variables fills them later in one walk over the finished tree, from the innermost
 * bodies outwards. Names a node introduces are removed from what its body needs before the rest
 * passes to its parent.
 */
#include "nelvo_template_parser/template_assembly.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "nelvo_template_parser/tag_classifiers.h"
#include "unicode/properties.h"

namespace nelvo_template_parser {
namespace {

// Copies the elements; `from` must not be the same vector as `to`.
template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The node's own list: what its body needs (already filtered), then what its attributes read.
// An `n-for` attribute on an element also hides its loop variables from the element's other,
// non-control-flow attributes.
std::vector<Token> node_uses(const HtmlStartTag& start_tag, const std::vector<Token>& introduced,
                             std::vector<Token> from_body) {
  const std::string& tag = start_tag.name.content;
  // True only when the loop comes from an `n-for` attribute. On the `n-for` and `n-fill` tags the
  // introduced names hide nothing from the tag's own attributes.
  const bool loop_on_element =
      tag != "n-for" && tag != "n-fill" && !introduced.empty() &&
      std::ranges::any_of(start_tag.attrs, [](const HtmlAttr& attr) { return attr.key.content == "n-for"; });
  std::vector<Token> uses = std::move(from_body);
  for (const HtmlAttr& attr : start_tag.attrs) {
    // Control-flow attributes keep all their names, so a name that the `n-for` attribute itself
    // reads is still reported even if it equals a loop variable.
    if (loop_on_element && !is_control_flow_tag_name(attr.key.content)) {
      append(uses, exclude_introduced(attr.used_variables, introduced));
    } else {
      append(uses, attr.used_variables);
    }
  }
  return uses;
}

}  // namespace

// Comments are listed as body, end tag, attributes, start tag, and not in source order. The body's
// comments are copied, so they stay in the body as well.
Node assemble_node(HtmlStartTag&& start_tag, HtmlEndTag&& end_tag, Template&& body, std::vector<Token>&& introduced) {
  std::vector<Comment> comments;
  std::size_t count = body.comments.size() + end_tag.comments.size() + start_tag.comments.size();
  for (const HtmlAttr& attr : start_tag.attrs) count += attr.comments.size();
  comments.reserve(count);
  append(comments, body.comments);
  append(comments, end_tag.comments);
  for (const HtmlAttr& attr : start_tag.attrs) append(comments, attr.comments);
  append(comments, start_tag.comments);
  // The moves come last because the comments above are read from the same objects.
  return Node{std::variant<Node::WithBody, Node::SelfClosing>(std::in_place_type<Node::WithBody>, std::move(start_tag),
                                                              std::move(end_tag), std::move(body), std::vector<Token>(),
                                                              std::move(introduced), std::move(comments), false)};
}

// Here the start tag's comments come first, the reverse of assemble_node. Attribute comments are
// added only when the flag is set.
Node assemble_self_closing(HtmlStartTag&& start_tag, std::vector<Token>&& introduced, bool with_attribute_comments) {
  std::vector<Comment> comments;
  std::size_t count = start_tag.comments.size();
  if (with_attribute_comments) {
    for (const HtmlAttr& attr : start_tag.attrs) count += attr.comments.size();
  }
  comments.reserve(count);
  append(comments, start_tag.comments);
  if (with_attribute_comments) {
    for (const HtmlAttr& attr : start_tag.attrs) append(comments, attr.comments);
  }
  return Node{std::variant<Node::WithBody, Node::SelfClosing>(std::in_place_type<Node::SelfClosing>,
                                                              std::move(start_tag), std::vector<Token>(),
                                                              std::move(introduced), std::move(comments), false)};
}

// Compares names in NFKC form, as Python does for identifiers, so a name spelled with the "ﬁ"
// ligature matches plain "fi". All occurrences of a matching name go, and the remaining tokens
// keep their order and spelling.
std::vector<Token> exclude_introduced(std::vector<Token> tokens, const std::vector<Token>& introduced) {
  if (introduced.empty() || tokens.empty()) return tokens;
  std::unordered_set<std::string> names;
  for (const Token& token : introduced) names.insert(unicode::nfkc(token.content));
  std::erase_if(tokens, [&](const Token& token) { return names.contains(unicode::nfkc(token.content)); });
  return tokens;
}

// Post-order walk on an explicit stack, so nesting depth does not use up the call stack. Frames
// hold pointers into the tree, so no element may be added or moved meanwhile. Results are
// assigned, not appended, so a second run gives the same lists.
void collect_used_variables(Template& tree) {
  // Each frame is a template whose elements are being visited; `next` is the element to visit.
  struct Frame {
    Template* tree;
    std::size_t next = 0;
    std::vector<Token> uses;
  };
  std::vector<Frame> stack;
  stack.push_back({&tree});
  while (true) {
    Frame& frame = stack.back();
    if (frame.next == frame.tree->elements.size()) {
      frame.tree->used_variables = std::move(frame.uses);
      // The root has no owning node, so its list is kept unfiltered.
      if (stack.size() == 1) return;
      // Refers to the list stored in the tree, not to the frame, and so stays valid after the pop.
      const std::vector<Token>& from_body = frame.tree->used_variables;
      stack.pop_back();
      // The element that owns the finished body is the one its parent frame stopped at.
      Frame& parent = stack.back();
      // The get calls cannot fail, because a frame is pushed only for a node with a body, and the
      // parent's `next` still points at it.
      auto& node = std::get<Node::WithBody>(std::get<Node>(parent.tree->elements[parent.next].payload).variant);
      node.used_variables = node_uses(node.start_tag, node.introduced_variables,
                                      exclude_introduced(from_body, node.introduced_variables));
      append(parent.uses, node.used_variables);
      ++parent.next;
      continue;
    }
    TemplateElement& element = frame.tree->elements[frame.next];
    if (auto* expr = std::get_if<Expr>(&element.payload)) {
      append(frame.uses, expr->used_variables);
    } else if (auto* node = std::get_if<Node>(&element.payload)) {
      if (auto* with_body = std::get_if<Node::WithBody>(&node->variant)) {
        // `next` is not advanced here; the finishing step needs it to find this node and advances
        // it afterwards. The push may reallocate the stack, which leaves `frame` dangling.
        stack.push_back({&with_body->body});  // `frame` is not used past this point
        continue;
      }
      auto& self_closing = std::get<Node::SelfClosing>(node->variant);
      // With no body, only the attributes contribute.
      self_closing.used_variables = node_uses(self_closing.start_tag, self_closing.introduced_variables, {});
      append(frame.uses, self_closing.used_variables);
    }
    // Payloads that are neither an expression nor a node add nothing and are stepped over.
    ++frame.next;
  }
}

}  // namespace nelvo_template_parser
