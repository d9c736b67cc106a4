// A copy of what the compiler reads of a tree, for compiling a tree that has to stay as it is.
// Left out: every comment, the lists a Template keeps besides its elements, the texts of whole
// tags, whole attributes and end-tag names, which the compiler only takes positions from, and
// the used variables of plain HTML elements: those lists repeat everything their subtree reads,
// and only components, reserved tags and elements carrying a directive pass them on.
#include <algorithm>

#include "nelvo_template_parser/compiler.h"
#include "nelvo_template_parser/tag_classifiers.h"

namespace nelvo_template_parser {
namespace {

Token positions_of(const Token& token) { return Token{{}, token.start_index, token.end_index, token.line_col}; }

HtmlAttr attribute_copy(const HtmlAttr& attr) {
  HtmlAttr copy;
  copy.token = positions_of(attr.token);
  copy.key = attr.key;
  copy.value = attr.value;
  copy.inner_value = attr.inner_value;
  copy.kind = attr.kind;
  copy.used_variables = attr.used_variables;
  copy.fill_data_pattern = attr.fill_data_pattern;
  return copy;
}

HtmlStartTag start_tag_copy(const HtmlStartTag& tag) {
  HtmlStartTag copy;
  copy.token = positions_of(tag.token);
  copy.name = tag.name;
  copy.attrs.reserve(tag.attrs.size());
  for (const HtmlAttr& attr : tag.attrs) copy.attrs.push_back(attribute_copy(attr));
  return copy;
}

bool reads_used_variables(const HtmlStartTag& tag) {
  return tag.name.content.starts_with("n-") || std::ranges::any_of(tag.attrs, [](const HtmlAttr& attr) {
           return is_control_flow_tag_name(attr.key.content);
         });
}

// The node without its body's elements, which the caller copies in their turn.
Node node_shell(const Node& node) {
  if (const auto* with_body = std::get_if<Node::WithBody>(&node.variant())) {
    Node::WithBody copy;
    copy.start_tag = start_tag_copy(with_body->start_tag);
    copy.end_tag.token = positions_of(with_body->end_tag.token);
    if (reads_used_variables(with_body->start_tag)) copy.used_variables = with_body->used_variables;
    copy.introduced_variables = with_body->introduced_variables;
    copy.contains_fills = with_body->contains_fills;
    return Node{std::move(copy)};
  }
  const auto& self_closing = std::get<Node::SelfClosing>(node.variant());
  Node::SelfClosing copy{
      start_tag_copy(self_closing.start_tag), {}, self_closing.introduced_variables, {}, self_closing.contains_fills};
  if (reads_used_variables(self_closing.start_tag)) copy.used_variables = self_closing.used_variables;
  return Node{std::move(copy)};
}

}  // namespace

// Bodies are copied level by level from a list of pending ones, never by recursion. The element
// lists are reserved at their final size, so the body pointers on the list stay valid.
Template compilable_copy(const Template& record) {
  Template copy;
  std::vector<std::pair<const Template*, Template*>> pending{{&record, &copy}};
  while (!pending.empty()) {
    const auto [source, target] = pending.back();
    pending.pop_back();
    target->elements.reserve(source->elements.size());
    for (const TemplateElement& element : source->elements) {
      if (const Text* text = std::get_if<Text>(&element.payload)) {
        target->elements.push_back(TemplateElement{*text});
      } else if (const Expr* expr = std::get_if<Expr>(&element.payload)) {
        target->elements.push_back(
            TemplateElement{Expr{positions_of(expr->token), expr->value, expr->used_variables, {}}});
      } else {
        const Node& node = std::get<Node>(element.payload);
        target->elements.push_back(TemplateElement{node_shell(node)});
        if (const auto* with_body = std::get_if<Node::WithBody>(&node.variant())) {
          auto& shell = std::get<Node::WithBody>(std::get<Node>(target->elements.back().payload).variant());
          pending.emplace_back(&with_body->body, &shell.body);
        }
      }
    }
  }
  return copy;
}

}  // namespace nelvo_template_parser
