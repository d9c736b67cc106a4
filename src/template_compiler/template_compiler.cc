// The compiler's entry and its element loop. Each level of the tree goes through two passes:
// nodes carrying a directive attribute are wrapped in the reserved tag it stands for, then each
// element writes its values, a literal joined to the literal before it. Bodies are compiled the
// same way, as levels of their own; the body of an HTML element goes straight on after the
// element's start tag, so literals join across its tags, while a body kept apart (a
// component's, a branch's) is a list of its own whose literals join within it.
//
// The levels being compiled are kept on an explicit stack: a template may nest as deep as
// memory allows without touching the C++ call stack.
#include <algorithm>

#include "tag_vocabulary/tag_classifiers.h"
#include "template_compiler/compiler.h"
#include "template_compiler/compiler_steps.h"

namespace template_compiler {

using tag_vocabulary::is_component_reference_tag_name;
using tag_vocabulary::is_dynamic_element_tag_name;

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

Compiled<void> write_expression(const Expr& expr, ValueSink& out) {
  out.open(ContainerKind::call, "ExprNode");
  write_source_and_range(out, expr.token.start_index(), expr.token.end_index());
  out.escaped(expr.value.content);
  if (auto used = write_plain_tuple_normalized(out, expr.used_variables); !used) return used;
  out.close();
  return {};
}

// `<n-raw>`: the texts of its body, verbatim; anything else in it is dropped, and so is an
// empty text (the body of `<n-raw></n-raw>`), which would be an empty literal on its own.
void append_raw_block(const NodeView& node, ValueSink& out) {
  if (!has_body(node)) return;
  for (const TemplateElement& element : node.body) {
    const Text* text = std::get_if<Text>(&element.payload);
    if (text != nullptr && !text->token.content.empty()) out.literal(text->token.content);
  }
}

// The node at `elements[index]`, dispatched on its tag name. A control-flow group also takes
// the continuations after it, moving `index` to the last one.
NodeStep compile_node(const LevelElements& elements, std::size_t& index, Rewrites& rewrites, ReadSummaries& reads,
                      ValueOut out) {
  const NodeView node = *elements.node_at(index);
  const std::string_view name = name_of(node);
  // A continuation tag outside a group is refused by the group's first-node check.
  if (const ControlFlowGroup* group = control_flow_group_of(name)) {
    return compile_control_flow_group(collect_group_members(elements, index, *group), *group, reads, out);
  }
  if (name == "n-slot") return compile_fill_or_slot(node, "SlotNode", reads, out);
  if (name == "n-fill") return compile_fill_or_slot(node, "FillNode", reads, out);
  if (name == "n-raw") {
    append_raw_block(node, *out);
    return std::nullopt;
  }
  if (is_dynamic_element_tag_name(name)) return compile_dynamic_element(node, rewrites, reads, out);
  if (is_component_reference_tag_name(name)) return compile_component_reference(node, rewrites, reads, out);
  if (name.starts_with("n-")) return compile_component(node, "range", reads, out);
  return compile_element(node, out);
}

}  // namespace

void append_literal(ValueSink& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out.literal(piece);
}

namespace {

// One level being compiled: its elements, the next of them, and, while the body of one of its
// nodes is compiled on the level above it, that node's continuation.
struct Level {
  LevelElements elements;
  std::size_t next = 0;
  BodyContinuation waiting;
};

class LevelStack {
 public:
  explicit LevelStack(ValueOut out) : out_(std::move(out)) {}

  Compiled<void> open(LevelElements elements) {
    if (auto desugared = desugar_directive_attributes(elements, rewrites_, reads_); !desugared) {
      return std::unexpected(std::move(desugared.error()));
    }
    levels_.push_back(Level{std::move(elements), 0, {}});
    return {};
  }

  // Runs the steps of the innermost level's node until it is finished or waits for a body
  // that has elements; that body becomes a new level.
  Compiled<void> settle(NodeStep step) {
    while (step && *step && (*step)->body.empty()) step = (*step)->then();
    if (!step) return std::unexpected(std::move(step.error()));
    if (!*step) return {};
    levels_.back().waiting = std::move((*step)->then);
    return open(std::move((*step)->body));
  }

  Compiled<void> run() {
    while (true) {
      Level& level = levels_.back();
      if (level.next == level.elements.size()) {
        levels_.pop_back();
        if (levels_.empty()) return {};
        BodyContinuation then = std::move(levels_.back().waiting);
        if (auto settled = settle(then()); !settled) return settled;
        continue;
      }
      std::size_t index = level.next;
      if (const Text* text = level.elements.text_at(index)) {
        out_->literal(text->token.content);
        level.next = index + 1;
        continue;
      }
      if (const Expr* expr = level.elements.expr_at(index)) {
        if (auto written = write_expression(*expr, *out_); !written) return written;
        level.next = index + 1;
        continue;
      }
      NodeStep step = compile_node(level.elements, index, rewrites_, reads_, out_);
      level.next = index + 1;
      if (auto settled = settle(std::move(step)); !settled) return settled;
    }
  }

 private:
  ValueOut out_;
  std::vector<Level> levels_;
  Rewrites rewrites_;
  ReadSummaries reads_;
};

}  // namespace

Compiled<void> compile_elements(const std::vector<TemplateElement>& elements, ValueOut out) {
  LevelStack stack(std::move(out));
  if (auto opened = stack.open(LevelElements(elements)); !opened) return opened;
  return stack.run();
}

std::expected<void, CompileError> compile_template_into(const Template& record, ValueSink& sink) {
  return template_compiler::compile_elements(record.elements, sink);
}

std::expected<CompiledValues, CompileError> compile_template_ast(const Template& record) {
  CompiledValues values;
  ValueTreeBuilder builder(values);
  if (auto compiled = compile_template_into(record, builder); !compiled) {
    return std::unexpected(std::move(compiled.error()));
  }
  return values;
}

}  // namespace template_compiler
