/*
 * Runs the checks on a finished element and then moves it into the lists of its parent. The checks
 * look in three directions: outward through the open tags, at the element's own attributes and
 * body, and back over the siblings attached before it. They run in a fixed order and the first
 * error ends them, before the open tags have been changed. Attaching passes slots and comments up
 * to the parent, and marks the parent's list when the element is a fill; later siblings read that
 * mark in their grouping check.
 */
#include "template_parser/element_finishing.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ranges>
#include <string>

#include "tag_vocabulary/name_index.h"
#include "tag_vocabulary/name_list.h"
#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"
#include "tag_vocabulary/tag_rules.h"
#include "tag_vocabulary/tag_tables.h"
#include "tag_vocabulary/white_space.h"
#include "template_parser/conversion.h"
#include "template_parser/fills.h"
#include "template_parser/start_tag_checks.h"

namespace template_parser {

using tag_vocabulary::ControlFlowTagGroup;
using tag_vocabulary::NameIndex;
using tag_vocabulary::ascii_lowercase;
using tag_vocabulary::continuation_predecessors;
using tag_vocabulary::equals_ignoring_ascii_case;
using tag_vocabulary::is_blank;
using tag_vocabulary::is_blank_value;
using tag_vocabulary::is_client_directive_attribute;
using tag_vocabulary::is_component_tag;
using tag_vocabulary::is_control_flow_tag_name;
using tag_vocabulary::is_is_attribute;
using tag_vocabulary::is_plain_element;
using tag_vocabulary::is_prefixed_is_attribute;
using tag_vocabulary::is_reserved_structural_tag;
using tag_vocabulary::join;
using tag_vocabulary::kControlFlowTagNames;
using tag_vocabulary::kForTagGroup;
using tag_vocabulary::kIfTagGroup;
using template_tree::HtmlAttr;
using template_tree::HtmlAttrKind;
using template_tree::Text;

namespace {

bool has_attribute(const HtmlStartTag& start_tag, std::string_view name) {
  return std::ranges::any_of(start_tag.attrs, [&](const HtmlAttr& attr) { return attr.key.content == name; });
}

// Which control-flow tag a node stands for: its own name, or the first control-flow name, in
// table order, among its attributes.
std::string_view control_flow_role(const Node& node) {
  // The tag's own name wins over its attributes: an n-if tag that also carries n-for still counts
  // as n-if.
  const std::string_view name = node.name();
  if (is_control_flow_tag_name(name)) return name;
  // The outer loop runs over the table, so the order in which the attributes are written makes no
  // difference.
  for (std::string_view attribute : kControlFlowTagNames) {
    if (has_attribute(node.start_tag(), attribute)) return attribute;
  }
  // A node without any control-flow name gives its plain name, which the continuation error then
  // shows as the tag found instead.
  return name;
}

// The names n-if and n-elif, for example, become one string with each in angle brackets and a
// comma between them.
std::string format_tag_list(std::span<const std::string_view> names) {
  return join(names | std::views::transform([](std::string_view name) { return fmt::format("<{}>", name); }), ", ");
}

// Borrows the node, the open tags and the context, and keeps a view of the tag name. An instance
// must therefore not be used once the node has been moved.
class NodeChecks {
 public:
  NodeChecks(const Node& node, OpenTags& open, const ParserContext& context)
      : node_(node), start_tag_(node.start_tag()), tag_(start_tag_.name.content), open_(open), context_(context) {}

  ParseResult<void> fill_placement() const;
  ParseResult<void> attribute_names() const;
  ParseResult<void> attribute_values() const;
  ParseResult<void> continuation() const;
  ParseResult<void> fill_grouping() const;

 private:
  ParseError at(const Token& token, std::string message) const {
    // Tokens of the tree already carry source coordinates, so the context's byte offset is not
    // added again.
    return error_at_token(context_.source, token, std::move(message));
  }
  ParseError at_start_tag(std::string message) const { return at(start_tag_.token, std::move(message)); }

  const Node& node_;
  const HtmlStartTag& start_tag_;
  const std::string_view tag_;
  OpenTags& open_;
  const ParserContext& context_;
};

// An `<n-fill>` stands in a component, possibly inside control-flow tags.
ParseResult<void> NodeChecks::fill_placement() const {
  if (tag_ != "n-fill") return {};
  // Goes from the innermost open tag outward, and the first one that is not control flow decides.
  // With a component, an n-if and then a fill, the n-if is skipped and the component accepts; with
  // a div in place of the n-if, the div refuses the fill although a component stands further out.
  for (auto frame = open_.frames.rbegin(); frame != open_.frames.rend(); ++frame) {
    const std::string_view parent = frame->start_tag.name.content;
    if (is_control_flow_tag_name(parent)) continue;
    // A component is recognized by its n- prefix together with not being a reserved structural
    // tag, so plain elements and structural tags are both refused.
    if (!parent.starts_with("n-") || is_reserved_structural_tag(parent)) {
      return std::unexpected(at_start_tag(fmt::format(
          "Tag '<n-fill>' cannot be inside '<{}>'. It must be inside a component tag (e.g., '<n-component>' or "
          "'<n-MyComp>').",
          parent)));
    }
    return {};
  }
  // Reached when no tag is open or when all the open ones are control flow.
  return std::unexpected(
      at_start_tag("Tag '<n-fill>' must be inside a component tag (e.g., '<n-component>' or '<n-MyComp>')."));
}

// Duplicate names, two spellings of one logical attribute, and two attributes of one
// control-flow group; then the order of an `n-if` group and an `n-for` group on one tag.
ParseResult<void> NodeChecks::attribute_names() const {
  // The pointer leads into the attribute list of the start tag, which does not change during the
  // check. It lets the errors name the attribute that claimed the group first.
  struct GroupClaim {
    const HtmlAttr* attr;
    bool is_head;
  };
  // Every check compares two attributes; most tags have fewer, and the indexes cost a clearing.
  if (start_tag_.attrs.size() < 2) return {};
  const bool plain = is_plain_element(tag_);
  const bool component = is_component_tag(tag_);
  NameIndex seen(plain);
  NameIndex logical_names(plain);
  std::optional<GroupClaim> if_group;
  std::optional<GroupClaim> loop_group;
  for (const HtmlAttr& attr : start_tag_.attrs) {
    const std::string_view name = attr.key.content;
    // n-bind may be repeated and takes no part in any of the checks below.
    if (name == "n-bind") continue;
    // The lookup also records the name when it is new, so a non-null result means an earlier
    // attribute had it. The error is placed at the later one.
    if (seen.find_or_add(name, name) != nullptr) {
      return std::unexpected(at(attr.token, fmt::format("Duplicate attribute '{}' found. Each attribute name can only "
                                                        "appear once (except 'n-bind').",
                                                        name)));
    }
    // The n- prefix is dropped before comparing, so title and n-title both become title and the
    // second is refused. Control-flow names and Meta attributes stay out of this comparison.
    if (!is_control_flow_tag_name(name) && attr.kind != HtmlAttrKind::Meta) {
      const std::string_view logical = name.starts_with("n-") ? std::string_view(name).substr(2) : std::string_view(name);
      // On a plain element, class may stand beside n-class, and style beside n-style. On other
      // tags such a pair is refused.
      const bool exempt = plain && (equals_ignoring_ascii_case(logical, "class") ||
                                    equals_ignoring_ascii_case(logical, "style"));
      if (!exempt) {
        // The index maps the logical name to the name as written, which is how the message can
        // quote both spellings.
        const std::string_view* recorded = logical_names.find_or_add(logical, name);
        // On a component, two client directives may share a logical name. Both must be directives;
        // one directive and one other attribute still clash.
        const bool both_client_directives =
            recorded != nullptr && component && is_client_directive_attribute(*recorded) &&
            is_client_directive_attribute(name);
        if (recorded != nullptr && !both_client_directives) {
          return std::unexpected(at(attr.token, fmt::format("Attributes '{}' and '{}' provide the same logical "
                                                            "attribute '{}'. Choose one explicit spelling; use "
                                                            "'n-bind' for values supplied dynamically.",
                                                            *recorded, name,
                                                            plain ? ascii_lowercase(logical) : std::string(logical))));
        }
      }
    }
    const bool in_if_group = kIfTagGroup.contains(name);
    // Attributes outside both groups are finished here; what follows deals with control flow only.
    if (!in_if_group && !kForTagGroup.contains(name)) continue;
    const ControlFlowTagGroup& tags = in_if_group ? kIfTagGroup : kForTagGroup;
    std::optional<GroupClaim>& group = in_if_group ? if_group : loop_group;
    if (group) {
      return std::unexpected(at(attr.token, fmt::format("Cannot have both '{}' and '{}' attributes on the same tag. "
                                                        "Only one control flow attribute from the group [{}] is "
                                                        "allowed.",
                                                        group->attr->key.content, name, join(tags.tags, ", "))));
    }
    // Each group has one place on a tag, so a second attribute of the same group is an error even
    // when its name differs from the first.
    group = GroupClaim{&attr, name == tags.head()};
  }
  // One attribute of each group may share a tag only when the loop one is the head of its group.
  // This waits until after the loop because the two can be written in either order.
  if (if_group && loop_group && !loop_group->is_head) {
    const std::string_view condition = if_group->attr->key.content;
    const std::string_view loop = loop_group->attr->key.content;
    return std::unexpected(at(loop_group->attr->token,
                              fmt::format("Cannot have '{}' together with '{}'. '{}' has higher priority and will "
                                          "wrap the content before '{}'.",
                                          condition, loop, condition, loop)));
  }
  return {};
}

// Values that must not be empty, and attributes that take no template value.
ParseResult<void> NodeChecks::attribute_values() const {
  for (const HtmlAttr& attr : start_tag_.attrs) {
    const std::string_view name = attr.key.content;
    const bool empty = is_blank_value(attr);
    if (is_is_attribute(tag_, name) && empty) {
      return std::unexpected(at(attr.token, fmt::format("Tag '<{}>' static 'is' must have a non-empty value.", tag_)));
    }
    if ((tag_ == "n-slot" || tag_ == "n-fill") && name == "name" && empty) {
      return std::unexpected(
          at(attr.token, fmt::format("Tag '<{}>' static 'name' must have a non-empty value.", tag_)));
    }
    // These names need a real expression. Template values under other names go on to the test for
    // blank values below.
    if (attr.kind == HtmlAttrKind::Template) {
      if (name == "n-bind") {
        return std::unexpected(
            at(attr.token, "'n-bind' must be an expression that resolves to a mapping; template values are not "
                           "allowed."));
      }
      if (is_prefixed_is_attribute(tag_, name) || (tag_ == "n-slot" && (name == "n-name" || name == "n-required")) ||
          (tag_ == "n-fill" && name == "n-name")) {
        return std::unexpected(at(
            attr.token, fmt::format("'{}' on '<{}>' must be an expression; template values are not allowed.", name, tag_)));
      }
    } else if (attr.kind != HtmlAttrKind::Expression) {
      // Static and other kinds are done at this point; only template and expression values must be
      // non-blank.
      continue;
    }
    // These two may stand without a value, so they pass even when blank.
    if (name == "n-empty" || name == "n-else" || !empty) continue;
    if (name == "n-bind" || is_control_flow_tag_name(name)) {
      return std::unexpected(at(attr.token, fmt::format("'{}' attribute must have a non-empty value.", name)));
    }
    // n-disabled gives disabled for the suggested static spelling. The minimum keeps the start
    // within the name, as substr throws when it lies past the end.
    const std::string_view bare = std::string_view(name).substr(std::min<std::size_t>(2, name.size()));
    return std::unexpected(at(attr.token, fmt::format("Dynamic attribute '{}' must have a non-empty value. Write '{}' "
                                                      "for a static boolean attribute, or give it an expression: "
                                                      "{}=\"...\".",
                                                      name, bare, name)));
  }
  return {};
}

// `n-elif`, `n-else` and `n-empty` (as tags or attributes) directly follow the tag they continue.
ParseResult<void> NodeChecks::continuation() const {
  const std::string_view role = control_flow_role(node_);
  const auto predecessors = continuation_predecessors(role);
  // A role without predecessors continues nothing and may stand anywhere.
  if (!predecessors) return {};
  const std::string allowed = format_tag_list(*predecessors);
  const std::span<const TemplateElement> siblings = open_.current_elements();
  // The node itself is not attached yet, so the last sibling is the one directly before it. Blank
  // text is stepped over, and the first sibling of another sort settles the result: an n-else
  // after an n-if and a line break passes.
  for (auto sibling = siblings.rbegin(); sibling != siblings.rend(); ++sibling) {
    if (const auto* text = std::get_if<Text>(&sibling->payload); text != nullptr && is_blank(text->token.content)) {
      continue;
    }
    const auto* previous = std::get_if<Node>(&sibling->payload);
    // Text that is not blank, or any other element that is not a tag, breaks the chain even if a
    // fitting tag stands before it.
    if (previous == nullptr) {
      return std::unexpected(at_start_tag(
          fmt::format("Tag '<{}>' must follow one of: {}. Found other content in between.", role, allowed)));
    }
    // Comparing roles rather than names lets a p with n-else continue a div with n-if.
    const std::string_view previous_role = control_flow_role(*previous);
    if (std::ranges::find(*predecessors, previous_role) != predecessors->end()) return {};
    return std::unexpected(at_start_tag(
        fmt::format("Tag '<{}>' must follow one of: {}. Found '<{}>' instead.", role, allowed, previous_role)));
  }
  // Reached when there are no earlier siblings, or nothing but blank text.
  return std::unexpected(
      at_start_tag(fmt::format("Tag '<{}>' must follow one of: {}. No previous tag found.", role, allowed)));
}

// Fills and control-flow tags beside them form one group: no other tag between them, and the
// control-flow tags hold nothing but fills.
ParseResult<void> NodeChecks::fill_grouping() const {
  // The rule matters only where fills are: either this tag is one, or an attached sibling already
  // was.
  if (tag_ != "n-fill" && !open_.current_holds_fill()) return {};
  const std::span<const TemplateElement> siblings = open_.current_elements();
  const Node* previous = nullptr;
  // Stops at the nearest earlier tag. Unlike the continuation check, this one steps over text and
  // other content of every sort.
  for (auto sibling = siblings.rbegin(); sibling != siblings.rend() && previous == nullptr; ++sibling) {
    previous = std::get_if<Node>(&sibling->payload);
  }
  if (previous == nullptr) return {};
  const auto fill_like = [](const Node& node) {
    return node.name() == "n-fill" || is_control_flow_tag_name(node.name());
  };
  // Both must be fill-like or neither. A div after a fill is refused, and so is a fill after a
  // div.
  if (fill_like(node_) != fill_like(*previous)) {
    return std::unexpected(at_start_tag(fmt::format(
        "Tag '<{}>' cannot follow '<{}>' here. '<n-fill>' (and control flow) tags must be grouped together, not "
        "mixed with other tags.",
        tag_, previous->name())));
  }
  if (!fill_like(node_)) return {};
  // The previous tag is looked at too: an n-if attached before the first fill skipped this check,
  // so its body is examined only when the fill arrives.
  for (const Node* member : {&node_, previous}) {
    const Template* body = member->body();
    // Only the bodies of control-flow tags are restricted; a fill may hold anything, and a tag
    // without a body has nothing to check.
    if (body == nullptr || !is_control_flow_tag_name(member->name()) || contains_only_fills(body->elements)) continue;
    return std::unexpected(at(member->start_tag().token,
                              fmt::format("Control flow tag '<{}>' is a sibling of '<n-fill>' but contains non-fill "
                                          "content. When mixed with '<n-fill>' tags, control flow tags must contain "
                                          "only '<n-fill>' or other control flow tags.",
                                          member->name())));
  }
  return {};
}

// The slot an `<n-slot>` defines when its name is static; the last of the deciding attributes
// wins, as it does when the template runs.
std::optional<StaticNamedSlot> static_slot_of(const HtmlStartTag& start_tag) {
  std::optional<Token> name;
  // The walk goes backward, so the first deciding attribute it meets is the last one written. With
  // n-bind and then a static name, the name stands; with the name first, n-bind might replace it,
  // so no static slot is reported.
  for (auto attr = start_tag.attrs.rbegin(); attr != start_tag.attrs.rend() && !name; ++attr) {
    const std::string_view key = attr->key.content;
    if (key == "n-name" || key == "n-bind") return std::nullopt;
    if (key == "name") {
      if (!attr->inner_value) return std::nullopt;
      name = *attr->inner_value;
    }
  }
  // With no deciding attribute the slot is called default, and its token spans the whole start tag
  // since there is no name to point at.
  if (!name) name = Token{"default", start_tag.token.start_index(), start_tag.token.end_index(), start_tag.token.line_col()};
  // Has three states: true, false, and empty when the answer is known only at run time.
  std::optional<bool> required = false;
  // A separate walk, because the name and the requirement are decided by different attributes.
  // With n-bind followed by a static name, the slot is named but its requirement stays open.
  for (auto attr = start_tag.attrs.rbegin(); attr != start_tag.attrs.rend(); ++attr) {
    const std::string_view key = attr->key.content;
    if (key == "n-required" || key == "n-bind") {
      required.reset();
      break;
    }
    if (key == "required") {
      required = true;
      break;
    }
  }
  return StaticNamedSlot{std::move(*name), required};
}

void attach(Node&& node, std::vector<StaticNamedSlot>&& pending_slots, OpenTags& open) {
  Template& parent = open.current();
  // The parent receives slots in a fixed order: the slot this tag defines, those from its
  // attribute values, then those of its body, which keeps its own list.
  if (node.name() == "n-slot") {
    if (std::optional<StaticNamedSlot> slot = static_slot_of(node.start_tag())) parent.slots.edit().push_back(std::move(*slot));
  }
  parent.slots.append(pending_slots);
  if (const Template* body = node.body()) parent.slots.append(body->slots);
  parent.comments.append(node.comments());
  if (node.name() == "n-fill") open.current_holds_fill() = true;
  // Has to come last, since the lines above still read the node's name, slots and comments.
  open.add_element(std::move(node));
}

}  // namespace

ParseResult<void> finish_node(Node&& node, std::vector<StaticNamedSlot>&& pending_slots, OpenTags& open,
                              const ParserContext& context) {
  const std::string_view source = context.source;
  auto* with_body = std::get_if<Node::WithBody>(&node.variant());
  const std::vector<FillEntry> fills = with_body ? collect_direct_fills(with_body->body.elements) : std::vector<FillEntry>{};
  // Comes first because later checks compare tag names byte for byte; a spelling such as N-Fill
  // would pass the fill checks as an unrelated name.
  if (auto r = check_structural_tag_case(node.start_tag().name, false, source); !r) return r;
  if (with_body) {
    if (auto r = check_structural_tag_case(with_body->end_tag.name, true, source); !r) return r;
  }
  const NodeChecks checks(node, open, context);
  if (auto r = checks.fill_placement(); !r) return r;
  if (auto r = check_client_props_directive(node.start_tag(), source); !r) return r;
  if (auto r = check_tag_rules(node.start_tag(), context.user_rules, source); !r) return r;
  if (auto r = check_node_metadata_placement(node.start_tag(), source); !r) return r;
  if (auto r = checks.attribute_names(); !r) return r;
  if (auto r = checks.attribute_values(); !r) return r;
  if (auto r = check_slots_and_fills(node, fills, context); !r) return r;
  if (auto r = checks.continuation(); !r) return r;
  if (auto r = checks.fill_grouping(); !r) return r;
  // Both pointers into the node and the views held by the checks are used up to here; the next
  // line moves the node away.
  if (with_body) with_body->contains_fills = !fills.empty();
  attach(std::move(node), std::move(pending_slots), open);
  return {};
}

}  // namespace template_parser
