#pragma once
// The steps of the template compiler, shared by its source files; only compiler.h is its face.
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nelvo_template_parser/compiled_value.h"
#include "nelvo_template_parser/compiler.h"
#include "nelvo_template_parser/syntax_tree.h"

namespace nelvo_template_parser::compiler {

template <class T>
using Compiled = std::expected<T, CompileError>;

std::unexpected<CompileError> value_error(std::string message);
std::unexpected<CompileError> syntax_error(std::string message);

// How deep the level being compiled lies: 1 for the template itself, +1 per node body.
using Depth = std::size_t;

// The three passes over one level: directive desugaring, the element loop, the literal merge.
Compiled<CompiledValues> compile_elements(std::vector<TemplateElement> elements, Depth depth);

// --- nodes (compiled_node_fields.cc)
HtmlStartTag& start_tag(Node& node);
std::vector<Token>& used_variables(Node& node);
std::vector<Token>& introduced_variables(Node& node);
bool contains_fills(const Node& node);
// The body's values, one level deeper; none for a node without body.
Compiled<CompiledValues> compile_node_body(Node& node, Depth depth);
// (start tag start, end tag end), or the start tag's own range without body.
CompiledValue node_range(const Node& node);
CompiledValue source_range(std::uint64_t start, std::uint64_t end);
CompiledValue source_identifier();  // the bare `source` every node call starts with

// --- names (compiled_names.cc)
// A name printed as a plain string. Refuses a text that could not stand unescaped between
// double quotes, which the parser never produces but a hand-built tree can.
Compiled<CompiledValue> plain_name(std::string name);
// A tuple of plain names, in the given order.
Compiled<CompiledValue> plain_tuple(std::vector<std::string> names);
// Every name in order, duplicates kept.
std::vector<std::string> names_as_written(const std::vector<Token>& names);
// Names in order of first occurrence of the exact text.
std::vector<std::string> unique_names_as_written(std::span<const Token* const> names);
// Names normalised to NFKC, in order of first occurrence of the normalised text.
std::vector<std::string> unique_normalized_names(const std::vector<Token>& names);

// --- attributes (attribute_compilation.cc)
Compiled<CompiledValue> compile_attribute(HtmlAttr attr, std::string_view call_name);
// Each attribute with the call of its kind; a meta attribute is an error.
Compiled<CompiledValues> compile_attributes(std::vector<HtmlAttr> attrs);

struct SplitAttributes {
  std::vector<HtmlAttr> meta;  // `#n-key`, `#n-ignore`: kind Meta
  std::vector<HtmlAttr> others;
};
SplitAttributes split_meta_attributes(std::vector<HtmlAttr> attrs);

// --- HTML elements (element_compilation.cc)
Compiled<CompiledValues> compile_element(Node node, Depth depth);
// `<n-element>`: an HTML element when its `is` names one literally, a component otherwise.
Compiled<CompiledValues> compile_dynamic_element(Node node, Depth depth);

// --- components, fills and slots (component_compilation.cc)
Compiled<CompiledValue> compile_component(Node node, std::string_view morph_word, Depth depth);
// `<n-component>`: named by a literal `is` when it has one.
Compiled<CompiledValue> compile_component_reference(Node node, Depth depth);
std::optional<std::string> static_is_value(const Node& node);
Compiled<CompiledValue> compile_fill_or_slot(Node node, std::string_view call_name, Depth depth);
// The error for a tag that has both `is` and `n-is`, if it has.
std::optional<CompileError> both_is_attributes_error(const Node& node);

// --- control flow (control_flow_compilation.cc)
Compiled<std::vector<TemplateElement>> desugar_directive_attributes(std::vector<TemplateElement> elements);

struct ControlFlowGroup {
  std::string_view first_tag_name;
  std::string_view call_name;
  std::span<const std::string_view> continuations;
};
// The group a control-flow tag opens or continues; absent for any other name.
const ControlFlowGroup* control_flow_group_of(std::string_view tag_name);

struct GroupMembers {
  std::vector<Node> nodes;                        // the first node and its continuations
  std::vector<std::string> trailing_white_space;  // texts after the last member
};
// Takes the node at `elements[index]` and the continuations that follow it; `index` is left
// on the last element taken.
GroupMembers collect_group_members(std::vector<TemplateElement>& elements, std::size_t& index,
                                   const ControlFlowGroup& group);
Compiled<CompiledValue> compile_control_flow_group(std::vector<Node> nodes, const ControlFlowGroup& group, Depth depth);

}  // namespace nelvo_template_parser::compiler
