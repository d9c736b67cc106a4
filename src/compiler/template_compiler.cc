// The compiler's entry and its element loop. Each level of the tree goes through two passes:
// nodes carrying a directive attribute are wrapped in the reserved tag it stands for, then each
// element appends its values, a literal joined to the literal before it. Bodies are compiled
// the same way, as levels of their own; the body of an HTML element appends its values straight
// after the element's start tag, so literals join across its tags, and a body kept apart (a
// component's, a branch's) is joined the same way within itself before it is wrapped.
//
// The levels being compiled are kept on an explicit stack: a template may nest as deep as
// memory allows without touching the C++ call stack.
#include <algorithm>

#include "compiler/compiler.h"
#include "compiler/compiler_steps.h"
#include "tag_vocabulary/tag_classifiers.h"

namespace nelvo_template_parser {
namespace compiler {

const Text* LevelElements::text_at(std::size_t index) const {
  return wrapped_ != nullptr ? nullptr : std::get_if<Text>(&elements_[index].payload);
}

const Expr* LevelElements::expr_at(std::size_t index) const {
  return wrapped_ != nullptr ? nullptr : std::get_if<Expr>(&elements_[index].payload);
}

std::optional<NodeView> LevelElements::node_at(std::size_t index) const {
  auto wrapper = std::ranges::lower_bound(wrappers_, index, {}, [](const auto& entry) { return entry.first; });
  if (wrapper != wrappers_.end() && wrapper->first == index) return *wrapper->second;
  if (wrapped_ != nullptr) return *wrapped_;
  const Node* node = std::get_if<Node>(&elements_[index].payload);
  if (node == nullptr) return std::nullopt;
  const auto* with_body = std::get_if<Node::WithBody>(&node->variant());
  if (with_body == nullptr) return NodeView{node};
  return NodeView{node, with_body->body.elements};
}

namespace {

Compiled<CompiledValue> compile_expression(const Expr& expr) {
  auto used = plain_tuple_normalized(expr.used_variables);
  if (!used) return std::unexpected(std::move(used.error()));
  return call_value("ExprNode",
                    compiled_values(source_identifier(), source_range(expr.token.start_index(), expr.token.end_index()),
                                    escaped_value(std::string(expr.value.content)), std::move(*used)));
}

// `<n-raw>`: the texts of its body, verbatim; anything else in it is dropped, and so is an
// empty text (the body of `<n-raw></n-raw>`), which would be an empty literal on its own.
void append_raw_block(const NodeView& node, CompiledValues& out) {
  if (!has_body(node)) return;
  for (const TemplateElement& element : node.body) {
    const Text* text = std::get_if<Text>(&element.payload);
    if (text != nullptr && !text->token.content.empty()) append_literal(out, {text->token.content});
  }
}

// The node at `elements[index]`, dispatched on its tag name. A control-flow group also takes
// the continuations after it, moving `index` to the last one.
NodeStep compile_node(const LevelElements& elements, std::size_t& index, Rewrites& rewrites, CompiledValues& out) {
  const NodeView node = *elements.node_at(index);
  const std::string_view name = name_of(node);
  // A continuation tag outside a group is refused by the group's first-node check.
  if (const ControlFlowGroup* group = control_flow_group_of(name)) {
    return compile_control_flow_group(collect_group_members(elements, index, *group), *group, out);
  }
  if (name == "n-slot") return compile_fill_or_slot(node, "SlotNode", out);
  if (name == "n-fill") return compile_fill_or_slot(node, "FillNode", out);
  if (name == "n-raw") {
    append_raw_block(node, out);
    return std::nullopt;
  }
  if (is_dynamic_element_tag_name(name)) return compile_dynamic_element(node, rewrites, out);
  if (is_component_reference_tag_name(name)) return compile_component_reference(node, rewrites, out);
  if (name.starts_with("n-")) return compile_component(node, "range", out);
  return compile_element(node, out);
}

CompiledEscaped* last_literal(CompiledValues& out) {
  return out.empty() ? nullptr : std::get_if<CompiledEscaped>(&out.back().payload);
}

}  // namespace

void append_literal(CompiledValues& out, std::initializer_list<std::string_view> pieces) {
  CompiledEscaped* last = last_literal(out);
  if (last == nullptr) {
    out.push_back(escaped_value({}));
    last = &std::get<CompiledEscaped>(out.back().payload);
  }
  for (std::string_view piece : pieces) last->text += piece;
}

void append_value(CompiledValues& out, CompiledValue value) {
  CompiledEscaped* last = last_literal(out);
  const CompiledEscaped* literal = std::get_if<CompiledEscaped>(&value.payload);
  if (last != nullptr && literal != nullptr) {
    last->text += literal->text;
  } else {
    out.push_back(std::move(value));
  }
}

namespace {

// One level being compiled: its elements, the values appended so far, and, while the body of
// one of its nodes is compiled on the level above it, that node's continuation. A level whose
// values go inline appends them to the values of the nearest level below it whose values do
// not (`values_of`).
struct Level {
  LevelElements elements;
  std::size_t next = 0;
  std::size_t values_of = 0;
  CompiledValues out;
  BodyContinuation waiting;
};

class LevelStack {
 public:
  Compiled<void> open(LevelElements elements, bool inline_values) {
    if (auto desugared = desugar_directive_attributes(elements, rewrites_); !desugared) {
      return std::unexpected(std::move(desugared.error()));
    }
    if (inline_values) {
      const std::size_t values_of = levels_.back().values_of;
      levels_.push_back(Level{std::move(elements), 0, values_of, {}, {}});
      return {};
    }
    // An element gives a value or a few, most of them joined to the literal before them.
    CompiledValues out;
    out.reserve(elements.size());
    levels_.push_back(Level{std::move(elements), 0, levels_.size(), std::move(out), {}});
    return {};
  }

  // The values the innermost level appends to.
  CompiledValues& values() { return levels_[levels_.back().values_of].out; }

  // Runs the steps of the innermost level's node until it is finished or waits for a body
  // that has elements; that body becomes a new level.
  Compiled<void> settle(NodeStep step) {
    while (step && *step && (*step)->body.empty()) step = (*step)->then({}, values());
    if (!step) return std::unexpected(std::move(step.error()));
    if (!*step) return {};
    levels_.back().waiting = std::move((*step)->then);
    return open(std::move((*step)->body), (*step)->inline_values);
  }

  Compiled<CompiledValues> run() {
    while (true) {
      Level& level = levels_.back();
      if (level.next == level.elements.size()) {
        const bool own_values = level.values_of == levels_.size() - 1;
        CompiledValues values = own_values ? std::move(level.out) : CompiledValues();
        levels_.pop_back();
        if (levels_.empty()) return values;
        BodyContinuation then = std::move(levels_.back().waiting);
        if (auto settled = settle(then(std::move(values), this->values())); !settled) {
          return std::unexpected(std::move(settled.error()));
        }
        continue;
      }
      std::size_t index = level.next;
      CompiledValues& out = values();
      if (const Text* text = level.elements.text_at(index)) {
        append_literal(out, {text->token.content});
        level.next = index + 1;
        continue;
      }
      if (const Expr* expr = level.elements.expr_at(index)) {
        auto call = compile_expression(*expr);
        if (!call) return std::unexpected(std::move(call.error()));
        out.push_back(std::move(*call));
        level.next = index + 1;
        continue;
      }
      NodeStep step = compile_node(level.elements, index, rewrites_, out);
      level.next = index + 1;
      if (auto settled = settle(std::move(step)); !settled) return std::unexpected(std::move(settled.error()));
    }
  }

 private:
  std::vector<Level> levels_;
  Rewrites rewrites_;
};

}  // namespace

Compiled<CompiledValues> compile_elements(const std::vector<TemplateElement>& elements) {
  LevelStack stack;
  if (auto opened = stack.open(LevelElements(elements), false); !opened) return std::unexpected(std::move(opened.error()));
  return stack.run();
}

}  // namespace compiler

std::expected<CompiledValues, CompileError> compile_template_ast(const Template& record) {
  return compiler::compile_elements(record.elements);
}

}  // namespace nelvo_template_parser
