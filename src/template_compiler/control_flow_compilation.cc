// Conditionals and loops: every group becomes one call holding all its branches,
//   IfNode / ForNode(source, (((start, end,), (attrs,), [body,], (introduced,),), ...), (used,))
// Directive attributes (`<li n-for="x in xs">`) are first turned into the reserved tag they
// stand for, wrapped around their element, so groups are only ever made of tags.
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_rules.h"
#include "tag_vocabulary/tag_tables.h"
#include "tag_vocabulary/white_space.h"
#include "template_compiler/compiler_steps.h"

namespace template_compiler {

using tag_vocabulary::AttributeGroups;
using tag_vocabulary::TagRulesMap;
using tag_vocabulary::builtin_tag_rules;
using tag_vocabulary::is_blank;
using tag_vocabulary::is_control_flow_tag_name;
using tag_vocabulary::kControlFlowTagGroups;
using tag_vocabulary::kForTagGroup;
using tag_vocabulary::kIfTagGroup;
using template_tree::LineCol;

namespace {

constexpr ControlFlowGroup kIfGroup = {kIfTagGroup.head(), "IfNode", kIfTagGroup.continuations()};
constexpr ControlFlowGroup kForGroup = {kForTagGroup.head(), "ForNode", kForTagGroup.continuations()};

// The index of the directive attribute to take at this level, if any. Directives are taken
// group by group in table order: the if-group first, the loop at the next level. One pass over
// the attributes: most have no directive's `n-` prefix and are passed at once.
std::optional<std::size_t> find_directive(const std::vector<HtmlAttr>& attrs) {
  std::optional<std::size_t> found;
  std::size_t found_group = kControlFlowTagGroups.size();
  for (std::size_t index = 0; index < attrs.size(); ++index) {
    const std::string_view key = attrs[index].key.content;
    if (!key.starts_with("n-")) continue;
    for (std::size_t group = 0; group < found_group; ++group) {
      if (!kControlFlowTagGroups[group].contains(key)) continue;
      found = index;
      found_group = group;
      break;
    }
    if (found_group == 0) break;
  }
  return found;
}

// The wrapper's attribute: the directive renamed to the one attribute the tag takes (`cond`,
// `each`), or none for `n-else` and `n-empty`.
Compiled<std::optional<HtmlAttr>> wrapper_attribute(HtmlAttr directive) {
  const std::string tag(directive.key.content);
  const TagRulesMap& rules = builtin_tag_rules();
  auto found = rules.find(tag);
  if (found == rules.end()) {
    return value_error(fmt::format("Unexpected TagRules for control flow tag '{}': not found in rules", tag));
  }
  const std::optional<AttributeGroups>& allowed = found->second.allowed_attrs;
  if (!allowed) {
    return value_error(fmt::format("Unexpected TagRules for control flow tag '{}': allows any attributes", tag));
  }
  if (allowed->empty()) return std::optional<HtmlAttr>();
  if (allowed->size() != 1 || allowed->front().size() != 1) {
    return value_error(fmt::format(
        "Unexpected TagRules for control flow tag '{}': tag allows multiple attributes, expected at most one", tag));
  }
  const std::string& name = allowed->front().front();
  const Token& key = directive.key;
  directive.key = Token(name, key.start_index(), key.start_index() + name.size(), key.line_col());
  return std::optional<HtmlAttr>(std::move(directive));
}

// `node` with its directive taken off, inside a reserved-tag node named after the directive.
// Both are read from copies of their fields: the node's body stays in the tree.
Compiled<const NodeView*> wrap_in_directive_node(const NodeView& node, std::size_t directive_index,
                                                 Rewrites& rewrites, ReadSummaries& reads) {
  Node inner = fields_without_body(*node.fields);
  HtmlStartTag& tag = inner.start_tag();
  HtmlAttr directive = std::move(tag.attrs[directive_index]);
  tag.attrs.erase(tag.attrs.begin() + static_cast<std::ptrdiff_t>(directive_index));
  const std::string directive_name(directive.key.content);

  // The directive's own reads leave the element: they belong to the wrapper now. They are
  // looked up in a sorted copy, so a long directive over a large body stays linear-logarithmic,
  // and the parts of the element's list that hold none of them (its body's) stay shared, so
  // nested directives do not copy the reads below them at every level. A part whose reads all
  // start outside the directive's is passed over unread: no level reads the reads below it.
  const auto key = [](const Token* token) {
    const LineCol at = token->line_col();
    return std::make_tuple(token->start_index(), token->end_index(), token->content.view(), at.line, at.column);
  };
  const auto before = [&](const Token* a, const Token* b) { return key(a) < key(b); };
  std::vector<const Token*> directive_reads;
  directive_reads.reserve(directive.used_variables.size());
  for (const Token& name : directive.used_variables) directive_reads.push_back(&name);
  std::ranges::sort(directive_reads, before);
  const std::uint64_t first = directive_reads.empty() ? 0 : directive_reads.front()->start_index();
  const std::uint64_t last = directive_reads.empty() ? 0 : directive_reads.back()->start_index();
  inner.used_variables() = inner.used_variables().without(
      [&](const Token& name) { return std::ranges::binary_search(directive_reads, &name, before); },
      [&](const SharedList<Token>& part) {
        return !directive_reads.empty() && reads.may_hold_start_in(part, first, last);
      });
  auto attribute = wrapper_attribute(std::move(directive));
  if (!attribute) return std::unexpected(std::move(attribute.error()));

  Node::WithBody wrapper;
  wrapper.start_tag.token = tag.token;
  wrapper.start_tag.name = tag.name;
  wrapper.start_tag.name.content = directive_name;
  const auto* with_body = std::get_if<Node::WithBody>(&inner.variant());
  wrapper.end_tag.token = with_body != nullptr ? with_body->end_tag.token : tag.token;
  wrapper.end_tag.token.content = "</" + directive_name + ">";
  wrapper.end_tag.name = wrapper.start_tag.name;
  wrapper.used_variables = inner.used_variables();
  if (*attribute) {
    wrapper.used_variables.append((*attribute)->used_variables);
    wrapper.start_tag.attrs.push_back(std::move(**attribute));
  }
  if (directive_name == "n-for") wrapper.introduced_variables = std::exchange(inner.introduced_variables(), {});
  const NodeView& wrapped = rewrites.keep(NodeView{&rewrites.keep(std::move(inner)), node.body, node.wrapped});
  return &rewrites.keep(NodeView{&rewrites.keep(Node{std::move(wrapper)}), {}, &wrapped});
}

bool is_continuation(const std::optional<NodeView>& node, const ControlFlowGroup& group) {
  return node && std::ranges::find(group.continuations, name_of(*node)) != group.continuations.end();
}

// A group between its branches: its names, and the nodes still to come.
struct GroupCompilation {
  GroupMembers members;
  const ControlFlowGroup& group;
  std::vector<std::string> used;
  std::size_t next = 0;  // the member whose branch comes next
};

// Writes the branch of the next node (range and attributes, then its body), or the end of the
// call when every branch is written.
NodeStep next_branch(std::unique_ptr<GroupCompilation> state, ValueOut out) {
  if (state->next == state->members.nodes.size()) {
    out->close();
    write_plain_tuple(*out, state->used);
    out->close();
    for (const std::string& text : state->members.trailing_white_space) out->literal(text);
    return std::nullopt;
  }
  const NodeView& node = state->members.nodes[state->next];
  out->open(ContainerKind::tuple);
  const auto [start, end] = node_range(node);
  write_source_range(*out, start, end);
  if (auto attrs = compile_attributes(*out, start_tag(node).attrs, MetaAttributes::refused); !attrs) {
    return std::unexpected(std::move(attrs.error()));
  }
  out->open(ContainerKind::list);
  return after_body(node, [state = std::move(state), out]() mutable -> NodeStep {
    out->close();
    auto introduced =
        checked_plain_names(unique_normalized_names(introduced_variables(state->members.nodes[state->next])));
    if (!introduced) return std::unexpected(std::move(introduced.error()));
    write_plain_tuple(*out, *introduced);
    out->close();
    ++state->next;
    return next_branch(std::move(state), out);
  });
}

}  // namespace

Compiled<void> desugar_directive_attributes(LevelElements& elements, Rewrites& rewrites, ReadSummaries& reads) {
  for (std::size_t index = 0; index < elements.size(); ++index) {
    std::optional<NodeView> node = elements.node_at(index);
    if (!node || is_control_flow_tag_name(name_of(*node))) continue;
    std::optional<std::size_t> directive = find_directive(start_tag(*node).attrs);
    if (!directive) continue;
    auto wrapper = wrap_in_directive_node(*node, *directive, rewrites, reads);
    if (!wrapper) return std::unexpected(std::move(wrapper.error()));
    elements.wrap(index, **wrapper);
  }
  return {};
}

const ControlFlowGroup* control_flow_group_of(std::string_view tag_name) {
  if (kIfTagGroup.contains(tag_name)) return &kIfGroup;
  if (kForTagGroup.contains(tag_name)) return &kForGroup;
  return nullptr;
}

GroupMembers collect_group_members(const LevelElements& elements, std::size_t& index, const ControlFlowGroup& group) {
  GroupMembers members;
  members.nodes.push_back(*elements.node_at(index));
  std::vector<std::size_t> pending;  // indexes of blank texts since the last member
  for (std::size_t next = index + 1; next < elements.size(); ++next) {
    if (const Text* text = elements.text_at(next); text != nullptr && is_blank(text->token.content)) {
      pending.push_back(next);
    } else if (std::optional<NodeView> node = elements.node_at(next); is_continuation(node, group)) {
      members.nodes.push_back(*node);
      pending.clear();
    } else {
      break;
    }
    index = next;
  }
  for (std::size_t at : pending) members.trailing_white_space.emplace_back(elements.text_at(at)->token.content);
  return members;
}

NodeStep compile_control_flow_group(GroupMembers members, const ControlFlowGroup& group, ReadSummaries& reads,
                                    ValueOut out) {
  if (members.nodes.empty()) {
    return value_error(fmt::format("{} requires at least one node ({})", group.call_name, group.first_tag_name));
  }
  if (name_of(members.nodes.front()) != group.first_tag_name) {
    return value_error(fmt::format("First node in {} group must be {}", group.call_name, group.first_tag_name));
  }
  std::vector<const std::vector<std::string>*> names;
  names.reserve(members.nodes.size());
  for (const NodeView& node : members.nodes) names.push_back(&reads.unique_names(used_variables(node)));
  auto used = checked_plain_names(unique_texts(names));
  if (!used) return std::unexpected(std::move(used.error()));
  out->open(ContainerKind::call, group.call_name);
  out->raw("source");
  out->open(ContainerKind::tuple);
  return next_branch(std::make_unique<GroupCompilation>(GroupCompilation{std::move(members), group, std::move(*used)}),
                     out);
}

}  // namespace template_compiler::compiler
