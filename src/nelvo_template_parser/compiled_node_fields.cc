// The fields every node has, whichever variant it is, and the values made of them.
#include "nelvo_template_parser/compiler_steps.h"

namespace nelvo_template_parser::compiler {

// The returned std::unexpected converts to a Compiled of any value type, so steps with different
// results can return it directly.
std::unexpected<CompileError> value_error(std::string message) {
  return std::unexpected(CompileError{CompileErrorKind::Value, std::move(message)});
}

std::unexpected<CompileError> syntax_error(std::string message) {
  return std::unexpected(CompileError{CompileErrorKind::Syntax, std::move(message)});
}

// Each variant must have a `start_tag` member for the visit to compile. The reference points into
// the node and dies when its variant is replaced or the node is moved away; the spelled-out return
// type keeps the lambda from returning a copy.
HtmlStartTag& start_tag(Node& node) {
  return std::visit([](auto& variant) -> HtmlStartTag& { return variant.start_tag; }, node.variant());
}

std::vector<Token>& used_variables(Node& node) {
  return std::visit([](auto& variant) -> std::vector<Token>& { return variant.used_variables; }, node.variant());
}

std::vector<Token>& introduced_variables(Node& node) {
  return std::visit([](auto& variant) -> std::vector<Token>& { return variant.introduced_variables; }, node.variant());
}

bool contains_fills(const Node& node) {
  return std::visit([](const auto& variant) { return variant.contains_fills; }, node.variant());
}

// Only the elements leave the node, so its start tag, end tag and other fields stay usable in the
// continuation. A node without body gets an empty list, and `then` still comes with the request.
BodyRequest after_body(Node& node, BodyContinuation then) {
  auto* with_body = std::get_if<Node::WithBody>(&node.variant());
  if (with_body == nullptr) return BodyRequest{{}, std::move(then)};
  return BodyRequest{std::move(with_body->body.elements), std::move(then)};
}

CompiledValue source_range(std::uint64_t start, std::uint64_t end) {
  return tuple_value(compiled_values(uint_value(start), uint_value(end)));
}

// A start tag beginning at 4 and an end tag finishing at 20 give (4, 20). This still holds after
// after_body has run, since the end tag is left in place.
CompiledValue node_range(const Node& node) {
  const Token& start = node.start_tag().token;
  const auto* with_body = std::get_if<Node::WithBody>(&node.variant());
  return source_range(start.start_index, with_body != nullptr ? with_body->end_tag.token.end_index : start.end_index);
}

CompiledValue source_identifier() { return raw_value("source"); }

}  // namespace nelvo_template_parser::compiler
