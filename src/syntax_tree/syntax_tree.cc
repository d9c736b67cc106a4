#include "syntax_tree/syntax_tree.h"

#include <utility>

namespace nelvo_template_parser {
namespace {

// A node that was moved from has no body to walk.
const Node::WithBody* with_body_of(const TemplateElement& element) {
  const Node* node = std::get_if<Node>(&element.payload);
  if (node == nullptr || node->valueless_after_move()) return nullptr;
  return std::get_if<Node::WithBody>(&node->variant());
}

Node::WithBody* with_body_of(TemplateElement& element) {
  Node* node = std::get_if<Node>(&element.payload);
  if (node == nullptr || node->valueless_after_move()) return nullptr;
  return std::get_if<Node::WithBody>(&node->variant());
}

// A node with a body, copied without its body.
TemplateElement shell_of(const Node::WithBody& node) {
  return TemplateElement{Node{Node::WithBody{node.start_tag, node.end_tag, Template(), node.used_variables,
                                             node.introduced_variables, node.comments, node.contains_fills}}};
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

// Each body is copied as a shell first and filled when its turn comes. The element lists
// are reserved at their final size, so the body pointers on the stack stay valid.
Template::Template(const Template& other) {
  std::vector<std::pair<const Template*, Template*>> pending{{&other, this}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    target->comments = source->comments;
    target->used_variables = source->used_variables;
    target->slots = source->slots;
    target->elements.reserve(source->elements.size());
    for (const TemplateElement& element : source->elements) {
      const Node::WithBody* node = with_body_of(element);
      if (node == nullptr) {
        target->elements.push_back(element);
        continue;
      }
      target->elements.push_back(shell_of(*node));
      pending.emplace_back(&node->body, &with_body_of(target->elements.back())->body);
    }
  }
}

Template& Template::operator=(const Template& other) {
  if (this != &other) *this = Template(other);
  return *this;
}

// Every non-empty body hands its element list over to a stack of lists before its node goes,
// so destroying a node never reaches a body that still holds elements. Lists move whole:
// no element is moved.
Template::~Template() {
  if (elements.empty()) return;
  std::vector<std::vector<TemplateElement>> pending;
  pending.push_back(std::move(elements));
  while (!pending.empty()) {
    std::vector<TemplateElement> list = std::move(pending.back());
    pending.pop_back();
    for (TemplateElement& element : list) {
      Node::WithBody* node = with_body_of(element);
      if (node != nullptr && !node->body.elements.empty()) pending.push_back(std::move(node->body.elements));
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

}  // namespace nelvo_template_parser
