#pragma once
// The steps of the template compiler, shared by its source files; only compiler.h is its face.
//
// Values are written in the order they are printed, as the compiler goes (value_sink.h). Bodies
// nest as deep as the template does, so the compiler never recurses into them. A node writes
// what comes before its body, then hands the body's elements back to the driver
// (template_compiler.cc) with a continuation; the driver writes the body's values on its own
// stack of levels and calls the continuation, which writes the rest of the node or asks for the
// next body (a control-flow group has one per branch).
#include <cstddef>
#include <deque>
#include <expected>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "template_compiler/compiled_value.h"
#include "template_compiler/compiler.h"
#include "template_compiler/value_sink.h"
#include "template_tree/syntax_tree.h"

namespace template_compiler {

using template_tree::Expr;
using template_tree::HtmlAttr;
using template_tree::HtmlAttrKind;
using template_tree::HtmlStartTag;
using template_tree::Node;
using template_tree::SharedList;
using template_tree::TemplateElement;
using template_tree::Text;
using template_tree::Token;

template <class T>
using Compiled = std::expected<T, CompileError>;

std::unexpected<CompileError> value_error(std::string message);
std::unexpected<CompileError> syntax_error(std::string message);

// A node as the compiler reads it. Compilation never changes the caller's tree: a node is read
// where it stands. A node that compilation rewrites (a directive attribute taken off it and
// made into a control-flow node around it; the literal `is` of `<n-element>` or
// `<n-component>` resolved) is read from a copy of its fields that `Rewrites` keeps, made
// without its body, whose elements are still read where they stand.
struct NodeView {
  const Node* fields = nullptr;
  std::span<const TemplateElement> body;
  // The node a directive's wrapper was made for, the one element of the wrapper's body.
  const NodeView* wrapped = nullptr;
};

// The copies and wrappers that rewritten nodes are read from, kept at stable addresses until
// the compilation ends.
class Rewrites {
 public:
  const Node& keep(Node fields) { return nodes_.emplace_back(std::move(fields)); }
  const NodeView& keep(NodeView view) { return views_.emplace_back(view); }

 private:
  std::deque<Node> nodes_;
  std::deque<NodeView> views_;
};

// What the shared lists of reads hold. A node's reads join its body's, so nested nodes share
// the parts of their lists: what a part holds is found once, and remembered by the part's
// identity until the compilation ends, so that no level reads again the reads below it.
class ReadSummaries {
 public:
  // As `unique_normalized_names` of the list.
  const std::vector<std::string>& unique_names(const SharedList<Token>& reads);
  // False when no read of the list starts within [first, last].
  bool may_hold_start_in(const SharedList<Token>& reads, std::uint64_t first, std::uint64_t last);

 private:
  struct Summary {
    SharedList<Token> kept;  // keeps the identity from being reused by another list
    std::vector<std::string> names;
    std::uint64_t first_start;  // the least and greatest start of a read
    std::uint64_t last_start;
  };
  const Summary& summary(const SharedList<Token>& reads);
  Summary summarize(const SharedList<Token>& list) const;  // its parts summarised already

  std::unordered_map<const void*, Summary> summaries_;
};

// The elements of one level: the body of a node or, for a directive's wrapper, the node it
// wraps; a node that carries a directive is seen through the wrapper made for it.
class LevelElements {
 public:
  LevelElements() = default;
  LevelElements(const std::vector<TemplateElement>& elements) : elements_(elements) {}
  LevelElements(std::vector<TemplateElement>&&) = delete;  // it would outlive them
  LevelElements(std::span<const TemplateElement> elements) : elements_(elements) {}
  explicit LevelElements(const NodeView& wrapped) : wrapped_(&wrapped) {}

  std::size_t size() const { return wrapped_ != nullptr ? 1 : elements_.size(); }
  bool empty() const { return size() == 0; }
  // The element at `index` when it is a text or an expression.
  const Text* text_at(std::size_t index) const;
  const Expr* expr_at(std::size_t index) const;
  // The node at `index`, or its wrapper; absent for a text or an expression.
  std::optional<NodeView> node_at(std::size_t index) const;
  // `wrapper` stands for the node at `index` from now on (indexes taken in increasing order).
  void wrap(std::size_t index, const NodeView& wrapper) { wrappers_.emplace_back(index, &wrapper); }

 private:
  std::span<const TemplateElement> elements_;
  const NodeView* wrapped_ = nullptr;
  std::vector<std::pair<std::size_t, const NodeView*>> wrappers_;
};

// Where the steps write: the sink of the whole compilation, which outlives every step. A
// handle is one pointer, so a continuation holding it and one more pointer is stored without
// an allocation of its own.
class ValueOut {
 public:
  ValueOut(ValueSink& sink) : sink_(&sink) {}
  ValueSink* operator->() const { return sink_; }
  ValueSink& operator*() const { return *sink_; }

 private:
  ValueSink* sink_;
};

// The passes over one level and, level by level, over every body below it, written to `out`.
Compiled<void> compile_elements(const std::vector<TemplateElement>& elements, ValueOut out);

struct BodyRequest;

// What a node does once the body it asked for is written: write the rest of its values, or ask
// for another body. What a node's continuation refers to in the tree, or in `Rewrites`, outlives
// it.
using NodeStep = Compiled<std::optional<BodyRequest>>;
using BodyContinuation = std::move_only_function<NodeStep()>;

struct BodyRequest {
  LevelElements body;  // empty for a node without body
  BodyContinuation then;
};

// The body of `node`, to be compiled before `then` runs.
BodyRequest after_body(const NodeView& node, BodyContinuation then);

// --- a level's values (template_compiler.cc)
// Adjacent literals of a level are joined as they are written (ValueSink::literal).
void append_literal(ValueSink& out, std::initializer_list<std::string_view> pieces);

// --- nodes (compiled_node_fields.cc)
const HtmlStartTag& start_tag(const NodeView& node);
std::string_view name_of(const NodeView& node);
// A node's reads as the tree holds them: read them in place (`unique_normalized_names`), since
// gathering a deep node's join copies everything below it.
const SharedList<Token>& used_variables(const NodeView& node);
const std::vector<Token>& introduced_variables(const NodeView& node);
bool contains_fills(const NodeView& node);
bool has_body(const NodeView& node);
// A copy of the node's fields to rewrite, its body's elements left out (they are read from the
// tree).
Node fields_without_body(const Node& node);
// (start tag start, end tag end), or the start tag's own range without body.
std::pair<std::uint64_t, std::uint64_t> node_range(const NodeView& node);
void write_source_range(ValueSink& out, std::uint64_t start, std::uint64_t end);
// The bare `source` every node call starts with, and the node's range after it.
void write_source_and_range(ValueSink& out, std::uint64_t start, std::uint64_t end);

// --- names (compiled_names.cc)
// Names are printed as plain strings. A text that could not stand unescaped between double
// quotes, which the parser never produces but a hand-built tree can, is refused.
Compiled<void> check_plain_name(std::string_view name);
// `names` once each is checked.
Compiled<std::vector<std::string>> checked_plain_names(std::vector<std::string> names);
// A tuple of names, in the given order.
void write_plain_tuple(ValueSink& out, const std::vector<std::string>& names);
// A tuple of every name normalised to NFKC (the name Python reads), in order, duplicates kept.
Compiled<void> write_plain_tuple_normalized(ValueSink& out, const std::vector<Token>& names);
// Names normalised to NFKC, in order of first occurrence of the normalised text.
std::vector<std::string> unique_normalized_names(const std::vector<Token>& names);
std::vector<std::string> unique_normalized_names(std::span<const Token* const> names);
// The texts of every list in turn, each once, in order of first occurrence.
std::vector<std::string> unique_texts(std::span<const std::vector<std::string>* const> lists);

// --- attributes (attribute_compilation.cc)
Compiled<void> compile_attribute(ValueSink& out, const HtmlAttr& attr, std::string_view call_name);

inline bool is_meta_attribute(const HtmlAttr& attr) { return attr.kind == HtmlAttrKind::Meta; }
// The attributes of a tag other than its meta attributes (`#n-key`, `#n-ignore`), in order.
inline auto ordinary_attributes(const HtmlStartTag& tag) {
  return tag.attrs | std::views::filter([](const HtmlAttr& attr) { return !is_meta_attribute(attr); });
}

enum class MetaAttributes { refused, left_out };
// A tuple of each attribute with the call of its kind; a meta attribute is left out, or is an
// error.
Compiled<void> compile_attributes(ValueSink& out, const std::vector<HtmlAttr>& attrs, MetaAttributes meta);

// --- HTML elements (element_compilation.cc)
NodeStep compile_element(const NodeView& node, ValueOut out);
// `<n-element>`: an HTML element when its `is` names one literally, a component otherwise.
NodeStep compile_dynamic_element(const NodeView& node, Rewrites& rewrites, ReadSummaries& reads, ValueOut out);

// --- components, fills and slots (component_compilation.cc)
NodeStep compile_component(const NodeView& node, std::string_view morph_word, ReadSummaries& reads, ValueOut out);
// `<n-component>`: named by a literal `is` when it has one.
NodeStep compile_component_reference(const NodeView& node, Rewrites& rewrites, ReadSummaries& reads, ValueOut out);
std::optional<std::string> static_is_value(const NodeView& node);
NodeStep compile_fill_or_slot(const NodeView& node, std::string_view call_name, ReadSummaries& reads, ValueOut out);
// The error for a tag that has both `is` and `n-is`, if it has.
std::optional<CompileError> both_is_attributes_error(const NodeView& node);

// --- control flow (control_flow_compilation.cc)
// Wraps every node of the level that carries a directive attribute in the reserved tag the
// directive stands for.
Compiled<void> desugar_directive_attributes(LevelElements& elements, Rewrites& rewrites, ReadSummaries& reads);

struct ControlFlowGroup {
  std::string_view first_tag_name;
  std::string_view call_name;
  std::span<const std::string_view> continuations;
};
// The group a control-flow tag opens or continues; absent for any other name.
const ControlFlowGroup* control_flow_group_of(std::string_view tag_name);

struct GroupMembers {
  std::vector<NodeView> nodes;                    // the first node and its continuations
  std::vector<std::string> trailing_white_space;  // texts after the last member
};
// Takes the node at `elements[index]` and the continuations that follow it; `index` is left
// on the last element taken.
GroupMembers collect_group_members(const LevelElements& elements, std::size_t& index, const ControlFlowGroup& group);
// The group's call, followed by the white space that trailed it.
NodeStep compile_control_flow_group(GroupMembers members, const ControlFlowGroup& group, ReadSummaries& reads,
                                    ValueOut out);

}  // namespace template_compiler::compiler
