#include "template_tree/syntax_tree.h"

#include <utility>

namespace template_tree {
namespace {

// A node that was moved from has no body to walk.
const Node::WithBody* with_body_of(const TemplateElement& element) {
  const Node* node = std::get_if<Node>(&element.payload);
  if (node == nullptr || node->valueless_after_move()) return nullptr;
  return std::get_if<Node::WithBody>(&node->variant());
}

bool equal_except_body(const Node::WithBody& a, const Node::WithBody& b) {
  return a.start_tag == b.start_tag && a.end_tag == b.end_tag && a.used_variables == b.used_variables &&
         a.introduced_variables == b.introduced_variables && a.comments == b.comments &&
         a.contains_fills == b.contains_fills;
}

}  // namespace

Template::Template(std::vector<TemplateElement> elements, SharedList<Comment> comments,
                   SharedList<Token> used_variables, SharedList<StaticNamedSlot> slots)
    : elements(std::move(elements)),
      comments(std::move(comments)),
      used_variables(std::move(used_variables)),
      slots(std::move(slots)) {}

Template::Template(Template&& other) noexcept = default;
Template& Template::operator=(Template&& other) noexcept = default;

// Nodes are shared by copies, so copying a template copies its lists and no subtree.
Template::Template(const Template& other) = default;
Template& Template::operator=(const Template& other) = default;

// Every non-empty body of a node that goes with this tree (held by no other copy) hands its
// element list over to a stack of lists before its node goes, so destroying a node never
// reaches a body that still holds elements. Lists move whole: no element is moved.
Template::~Template() {
  if (elements.empty()) return;
  std::vector<std::vector<TemplateElement>> pending;
  pending.push_back(std::move(elements));
  while (!pending.empty()) {
    std::vector<TemplateElement> list = std::move(pending.back());
    pending.pop_back();
    for (TemplateElement& element : list) {
      Node* node = std::get_if<Node>(&element.payload);
      Node::Variant* fields = node != nullptr ? node->variant_if_sole_owner() : nullptr;
      auto* with_body = fields != nullptr ? std::get_if<Node::WithBody>(fields) : nullptr;
      if (with_body != nullptr && !with_body->body.elements.empty()) {
        pending.push_back(std::move(with_body->body.elements));
      }
    }
  }
}

bool Template::operator==(const Template& other) const {
  std::vector<std::pair<const Template*, const Template*>> pending{{this, &other}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    if (a->elements.size() != b->elements.size()) return false;
    for (std::size_t i = 0; i < a->elements.size(); ++i) {
      const Node* left_node = std::get_if<Node>(&a->elements[i].payload);
      const Node* right_node = std::get_if<Node>(&b->elements[i].payload);
      if (left_node != nullptr && right_node != nullptr && left_node->shares_fields_with(*right_node)) continue;
      const Node::WithBody* left = with_body_of(a->elements[i]);
      const Node::WithBody* right = with_body_of(b->elements[i]);
      if (left == nullptr || right == nullptr) {
        // At most one side nests; comparing the elements whole is shallow.
        if (left != nullptr || right != nullptr || !(a->elements[i] == b->elements[i])) return false;
        continue;
      }
      if (!equal_except_body(*left, *right)) return false;
      pending.emplace_back(&left->body, &right->body);
    }
    if (a->comments != b->comments || a->used_variables != b->used_variables || a->slots != b->slots) return false;
  }
  return true;
}

}  // namespace template_tree
