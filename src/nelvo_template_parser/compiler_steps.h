#pragma once
// The steps of the template compiler, shared by its source files; only compiler.h is its face.
//
// Bodies nest as deep as the template does, so the compiler never recurses into them. A node
// compiles what comes before its body, then hands the body's elements back to the driver
// (template_compiler.cc) with a continuation; the driver compiles the body on its own stack of
// levels and calls the continuation with the body's values, which finishes the node or asks
// for the next body (a control-flow group has one per branch).
#include <cstddef>
#include <expected>
#include <functional>
#include <initializer_list>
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

// The three passes over one level and, level by level, over every body below it.
Compiled<CompiledValues> compile_elements(std::vector<TemplateElement> elements);

struct BodyRequest;

// What a node does once the body it asked for is compiled: append its values to `out` (the
// values of the level the node stands in), or ask for another body.
using NodeStep = Compiled<std::optional<BodyRequest>>;
using BodyContinuation = std::move_only_function<NodeStep(CompiledValues body, CompiledValues& out)>;

struct BodyRequest {
  std::vector<TemplateElement> body;  // empty for a node without body
  BodyContinuation then;
};

// The body of `node` (taken out of it) to be compiled before `then` runs.
BodyRequest after_body(Node& node, BodyContinuation then);

// --- a level's values (template_compiler.cc)
// Adjacent literals of a level are joined as they are appended: a literal goes onto the end of
// the last value when that is a literal too. (The merge at the end of the level joins whatever
// was appended otherwise.)
void append_literal(CompiledValues& out, std::initializer_list<std::string_view> pieces);
void append_value(CompiledValues& out, CompiledValue value);
// The values of a compiled body, the first joined to a literal before it.
void append_values(CompiledValues& out, CompiledValues values);

// --- nodes (compiled_node_fields.cc)
HtmlStartTag& start_tag(Node& node);
std::vector<Token>& used_variables(Node& node);
std::vector<Token>& introduced_variables(Node& node);
bool contains_fills(const Node& node);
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
// A tuple of every name in order, duplicates kept, taken out of the tokens.
Compiled<CompiledValue> plain_tuple_as_written(std::vector<Token> names);
// Names in order of first occurrence of the exact text.
std::vector<std::string> unique_names_as_written(std::span<const Token* const> names);
// Names normalised to NFKC, in order of first occurrence of the normalised text.
std::vector<std::string> unique_normalized_names(const std::vector<Token>& names);
std::vector<std::string> unique_normalized_names(std::span<const Token* const> names);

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
NodeStep compile_element(Node node, CompiledValues& out);
// `<n-element>`: an HTML element when its `is` names one literally, a component otherwise.
NodeStep compile_dynamic_element(Node node, CompiledValues& out);

// --- components, fills and slots (component_compilation.cc)
NodeStep compile_component(Node node, std::string_view morph_word, CompiledValues& out);
// `<n-component>`: named by a literal `is` when it has one.
NodeStep compile_component_reference(Node node, CompiledValues& out);
std::optional<std::string> static_is_value(const Node& node);
NodeStep compile_fill_or_slot(Node node, std::string_view call_name, CompiledValues& out);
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
// The group's call, followed by the white space that trailed it.
NodeStep compile_control_flow_group(GroupMembers members, const ControlFlowGroup& group, CompiledValues& out);

}  // namespace nelvo_template_parser::compiler
