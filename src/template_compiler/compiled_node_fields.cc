// The fields every node has, whichever variant it is, and the values made of them.
#include "template_compiler/compiler_steps.h"

namespace template_compiler {

// The result converts to a `Compiled<T>` of whatever `T`, so steps with different results can
// return it directly.
std::unexpected<CompileError> value_error(std::string message) {
  return std::unexpected(CompileError{CompileErrorKind::Value, std::move(message)});
}

std::unexpected<CompileError> syntax_error(std::string message) {
  return std::unexpected(CompileError{CompileErrorKind::Syntax, std::move(message)});
}

const HtmlStartTag& start_tag(const NodeView& node) { return node.fields->start_tag(); }

std::string_view name_of(const NodeView& node) { return node.fields->name(); }

const SharedList<Token>& used_variables(const NodeView& node) { return node.fields->used_variables(); }

const std::vector<Token>& introduced_variables(const NodeView& node) { return node.fields->introduced_variables(); }

bool contains_fills(const NodeView& node) { return node.fields->contains_fills(); }

bool has_body(const NodeView& node) { return node.fields->body() != nullptr; }

// The copy keeps its variant and end tag and gets an empty template as body, so `node_range` gives
// the same range for it as for the original. A node of another variant is copied whole.
Node fields_without_body(const Node& node) {
  if (const auto* with_body = std::get_if<Node::WithBody>(&node.variant())) {
    return Node(std::in_place_type<Node::WithBody>, with_body->start_tag, with_body->end_tag, Template(),
                with_body->used_variables, with_body->introduced_variables, with_body->comments,
                with_body->contains_fills);
  }
  return node;
}

// Without a body the request carries an empty level, and `then` still has to run to finish the
// node. A wrapper is tested before the plain elements because its content is the single wrapped
// view, which the level holds by address; that view must outlive the request.
BodyRequest after_body(const NodeView& node, BodyContinuation then) {
  if (!has_body(node)) return BodyRequest{{}, std::move(then)};
  if (node.wrapped != nullptr) return BodyRequest{LevelElements(*node.wrapped), std::move(then)};
  return BodyRequest{LevelElements(node.body), std::move(then)};
}

void write_source_range(ValueSink& out, std::uint64_t start, std::uint64_t end) {
  out.open(ContainerKind::tuple);
  out.uint(start);
  out.uint(end);
  out.close();
}

// Expects the node's call to be open already and leaves it open for the arguments that follow.
// `source` goes out raw so that it prints as an identifier, not as a quoted string.
void write_source_and_range(ValueSink& out, std::uint64_t start, std::uint64_t end) {
  out.raw("source");
  write_source_range(out, start, end);
}

// A start tag at 10 to 15 with an end tag at 40 to 46 gives (10, 46); the same start tag without a
// body gives (10, 15).
std::pair<std::uint64_t, std::uint64_t> node_range(const NodeView& node) {
  const Token& start = start_tag(node).token;
  const auto* with_body = std::get_if<Node::WithBody>(&node.fields->variant());
  return {start.start_index(), with_body != nullptr ? with_body->end_tag.token.end_index() : start.end_index()};
}

}  // namespace template_compiler::compiler
