// The compiler's entry and its element loop. Each level of the tree goes through three passes:
// directive attributes become reserved-tag nodes, each element appends its values, and runs
// of adjacent literals are merged. Bodies are compiled by the same passes one level deeper,
// so a body's literals are already merged when the enclosing level merges across them.
#include <fmt/format.h>

#include "nelvo_template_parser/compiler.h"
#include "nelvo_template_parser/compiler_steps.h"
#include "nelvo_template_parser/tag_classifiers.h"

namespace nelvo_template_parser {
namespace compiler {
namespace {

Compiled<CompiledValue> compile_expression(Expr expr) {
  auto used = plain_tuple(names_as_written(expr.used_variables));
  if (!used) return std::unexpected(std::move(used.error()));
  return call_value("ExprNode",
                    compiled_values(source_identifier(), source_range(expr.token.start_index, expr.token.end_index),
                                    escaped_value(std::move(expr.value.content)), std::move(*used)));
}

// `<n-raw>`: the texts of its body, verbatim; anything else in it is dropped.
void append_raw_block(Node node, CompiledValues& out) {
  auto* with_body = std::get_if<Node::WithBody>(&node.variant);
  if (with_body == nullptr) return;
  for (TemplateElement& element : with_body->body.elements) {
    if (Text* text = std::get_if<Text>(&element.payload)) out.push_back(escaped_value(std::move(text->token.content)));
  }
}

// Appends the values of the node at `elements[index]`; a control-flow group also takes the
// continuations after it, moving `index` to the last one.
Compiled<void> compile_node(std::vector<TemplateElement>& elements, std::size_t& index, CompiledValues& out,
                            Depth depth) {
  Node& node = std::get<Node>(elements[index].payload);
  const std::string& name = node.name();
  auto append = [&out](Compiled<CompiledValue> value) -> Compiled<void> {
    if (!value) return std::unexpected(std::move(value.error()));
    out.push_back(std::move(*value));
    return {};
  };

  // A continuation tag outside a group is refused by the group's first-node check.
  if (const ControlFlowGroup* group = control_flow_group_of(name)) {
    GroupMembers members = collect_group_members(elements, index, *group);
    auto call = compile_control_flow_group(std::move(members.nodes), *group, depth);
    if (!call) return std::unexpected(std::move(call.error()));
    out.push_back(std::move(*call));
    for (std::string& text : members.trailing_white_space) out.push_back(escaped_value(std::move(text)));
    return {};
  }
  if (name == "n-slot") return append(compile_fill_or_slot(std::move(node), "SlotNode", depth));
  if (name == "n-fill") return append(compile_fill_or_slot(std::move(node), "FillNode", depth));
  if (name == "n-raw") {
    append_raw_block(std::move(node), out);
    return {};
  }
  Compiled<CompiledValues> values;
  if (is_dynamic_element_tag_name(name)) {
    values = compile_dynamic_element(std::move(node), depth);
  } else if (is_component_reference_tag_name(name)) {
    return append(compile_component_reference(std::move(node), depth));
  } else if (name.starts_with("n-")) {
    return append(compile_component(std::move(node), "range", depth));
  } else {
    values = compile_element(std::move(node), depth);
  }
  if (!values) return std::unexpected(std::move(values.error()));
  std::ranges::move(*values, std::back_inserter(out));
  return {};
}

// Joins every run of adjacent escaped literals, and of adjacent plain strings, into one.
CompiledValues merge_text_pieces(CompiledValues values) {
  CompiledValues merged;
  merged.reserve(values.size());
  for (CompiledValue& value : values) {
    if (!merged.empty()) {
      CompiledValue& last = merged.back();
      if (auto* text = std::get_if<CompiledEscaped>(&value.payload)) {
        if (auto* previous = std::get_if<CompiledEscaped>(&last.payload)) {
          previous->text += text->text;
          continue;
        }
      } else if (auto* text = std::get_if<CompiledPlain>(&value.payload)) {
        if (auto* previous = std::get_if<CompiledPlain>(&last.payload)) {
          previous->text += text->text;
          continue;
        }
      }
    }
    merged.push_back(std::move(value));
  }
  return merged;
}

}  // namespace

Compiled<CompiledValues> compile_elements(std::vector<TemplateElement> elements, Depth depth) {
  if (depth > kMostCompiledNestingLevels) {
    return value_error(
        fmt::format("Template nesting is too deep to compile (more than {} levels)", kMostCompiledNestingLevels));
  }
  auto desugared = desugar_directive_attributes(std::move(elements));
  if (!desugared) return std::unexpected(std::move(desugared.error()));
  CompiledValues out;
  out.reserve(desugared->size());
  for (std::size_t index = 0; index < desugared->size(); ++index) {
    auto& payload = (*desugared)[index].payload;
    if (Text* text = std::get_if<Text>(&payload)) {
      out.push_back(escaped_value(std::move(text->token.content)));
    } else if (Expr* expr = std::get_if<Expr>(&payload)) {
      auto call = compile_expression(std::move(*expr));
      if (!call) return std::unexpected(std::move(call.error()));
      out.push_back(std::move(*call));
    } else if (auto appended = compile_node(*desugared, index, out, depth); !appended) {
      return std::unexpected(std::move(appended.error()));
    }
  }
  return merge_text_pieces(std::move(out));
}

}  // namespace compiler

std::expected<CompiledValues, CompileError> compile_template_ast(Template record) {
  return compiler::compile_elements(std::move(record.elements), 1);
}

}  // namespace nelvo_template_parser
