/*
 * Finds the `<n-fill>` tags that belong to a component body and checks them against the
 * component's slot rules. Control-flow tags are looked through: both walks enter their bodies with
 * an explicit stack, so deep nesting does not use up the call stack, while the bodies of fills and
 * other tags stay closed. `check_slots_and_fills` works on the collected entries: a body without
 * fills is treated as one `default` slot, otherwise it checks what stands beside the fills, then
 * each fill, then the totals. The first violation ends the check and is returned as an error
 * placed at a token of the source.
 */
#include "template_parser/fills.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "tag_vocabulary/name_list.h"
#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"
#include "tag_vocabulary/white_space.h"
#include "template_parser/conversion.h"
#include "template_parser/start_tag_checks.h"

namespace template_parser {

using tag_vocabulary::has_content;
using tag_vocabulary::is_blank_text;
using tag_vocabulary::is_control_flow_tag_name;
using tag_vocabulary::is_reserved_structural_tag;
using tag_vocabulary::join;
using template_tree::Expr;
using template_tree::FillDataField;
using template_tree::HtmlAttr;
using template_tree::Template;
using template_tree::Text;

namespace {

// Visits `elements` and, depth first, the bodies of the control-flow tags among them.
// `visit(element)` returns false to stop the walk; the walk returns whether it ran to the end.
template <class Visit>
bool walk_through_control_flow(std::span<const TemplateElement> elements, Visit visit) {
  // Each entry pairs a body with the index of its next element, so a parent resumes where it left
  // off. For A, an `n-for` holding B, then C, the visits are A, the `n-for`, B, C.
  std::vector<std::pair<std::span<const TemplateElement>, std::size_t>> stack{{elements, 0}};
  while (!stack.empty()) {
    auto& [span, next] = stack.back();
    if (next == span.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before anything is pushed, since a push may reallocate the stack and
    // leave `next` dangling. `element` refers to the body itself and stays valid.
    const TemplateElement& element = span[next++];
    if (!visit(element)) return false;
    const auto* node = std::get_if<Node>(&element.payload);
    if (node != nullptr && is_control_flow_tag_name(node->name())) {
      if (const Template* body = node->body()) stack.push_back({body->elements, 0});  // `span` unused after this
    }
  }
  return true;
}

// The name a fill gives its slot: the last of `name`, `n-name` and `n-bind` decides.
struct FillName {
  // `none` means that no naming attribute was found. `name` is set only for `static_name`, and can
  // be empty even then.
  enum Kind { none, static_name, dynamic } kind = none;
  std::string name;
};

FillName fill_name_of(const Node& fill) {
  const std::vector<HtmlAttr>& attrs = fill.start_tag().attrs;
  // Searching from the back makes the first hit the deciding one: `name="a" n-bind="x"` is
  // dynamic, while `n-bind="x" name="a"` is static with the name a.
  for (auto attr = attrs.rbegin(); attr != attrs.rend(); ++attr) {
    const std::string_view key = attr->key.content;
    // A `name` without a value still counts as static, with the empty string as its name, and
    // meets the same checks as other static names.
    if (key == "name") return {FillName::static_name, attr->inner_value ? std::string(attr->inner_value->content) : ""};
    if (key == "n-name" || key == "n-bind") return {FillName::dynamic, {}};
  }
  return {};
}

// The fields a fill's data binding reads by name; empty when a spread after it decides, or when
// it binds the whole record.
const std::vector<FillDataField>* destructured_fields(const Node& fill) {
  // Null means that there is nothing to check by name. Any other result points into the fill's own
  // attributes, so it must not outlive that node or a change to it.
  const std::vector<HtmlAttr>& attrs = fill.start_tag().attrs;
  for (auto attr = attrs.rbegin(); attr != attrs.rend(); ++attr) {
    const std::string_view key = attr->key.content;
    if (key == "n-bind") return nullptr;
    if (key == "data") {
      if (!attr->fill_data_pattern || attr->fill_data_pattern->fields.empty()) return nullptr;
      return &attr->fill_data_pattern->fields;
    }
  }
  return nullptr;
}

ParseResult<void> check_content_next_to_fills(std::span<const TemplateElement> body, std::string_view source) {
  std::optional<ParseError> error;
  // The visitor returns false once `error` is set, which ends the walk, so the first offending
  // element in document order is the one reported.
  walk_through_control_flow(body, [&](const TemplateElement& element) {
    if (const auto* node = std::get_if<Node>(&element.payload)) {
      const std::string_view name = node->name();
      // Accepted without a look at the body: a fill may hold anything, and the walk itself goes on
      // into a control-flow tag's body, where the same rule applies.
      if (name == "n-fill" || is_control_flow_tag_name(name)) return true;
      error = error_at_token(source, node->start_tag().token,
                             fmt::format("Tag '<{}>' cannot appear next to '<n-fill>' tags. When a component body "
                                         "contains '<n-fill>' tags, all other content must be inside the fills.",
                                         name));
    } else if (const auto* expr = std::get_if<Expr>(&element.payload)) {
      error = error_at_token(source, expr->token,
                             "Expression cannot appear next to '<n-fill>' tags. When a component body contains "
                             "'<n-fill>' tags, all other content must be inside the fills.");
    } else if (!is_blank_text(element)) {
      error = error_at_token(source, std::get<Text>(element.payload).token,
                             "Text cannot appear next to '<n-fill>' tags. When a component body contains '<n-fill>' "
                             "tags, all other content must be inside the fills (whitespace-only text is allowed for "
                             "formatting).");
    }
    return !error;
  });
  if (error) return std::unexpected(std::move(*error));
  return {};
}

}  // namespace

std::vector<FillEntry> collect_direct_fills(std::span<const TemplateElement> elements) {
  struct Frame {
    std::span<const TemplateElement> elements;
    std::size_t next;
    bool in_loop;
    bool in_control_flow;
  };
  std::vector<FillEntry> fills;
  // The enclosing frames wait on the stack; most bodies hold no control-flow tag, so it stays
  // empty and unallocated.
  std::vector<Frame> stack;
  Frame frame{elements, 0, false, false};
  while (true) {
    if (frame.next == frame.elements.size()) {
      if (stack.empty()) break;
      // The saved copy already points past the tag that was entered, so the parent goes on with
      // the next sibling.
      frame = stack.back();
      stack.pop_back();
      continue;
    }
    const auto* node = std::get_if<Node>(&frame.elements[frame.next++].payload);
    if (node == nullptr) continue;
    const std::string_view name = node->name();
    if (name == "n-fill") {
      fills.push_back({node, frame.in_loop, frame.in_control_flow});
    } else if (const Template* body = node->body();
               body != nullptr && node->contains_fills() && is_control_flow_tag_name(name)) {
      // A finished control-flow tag knows whether fills are reachable in it; skipping those
      // without keeps deep nesting from walking every body once per enclosing tag.
      const bool in_loop = frame.in_loop || name == "n-for";
      // The parent must be saved before `frame` is overwritten. Loop membership is inherited: a
      // fill in another control-flow tag within an `n-for` still has `in_loop` set.
      stack.push_back(frame);
      frame = Frame{body->elements, 0, in_loop, true};
    }
  }
  return fills;
}

bool contains_only_fills(std::span<const TemplateElement> elements) {
  // The walk stops at the first element that breaks the rule, so its result is the answer; an
  // empty list gives true.
  return walk_through_control_flow(elements, [](const TemplateElement& element) {
    if (const auto* node = std::get_if<Node>(&element.payload)) {
      return node->name() == "n-fill" || is_control_flow_tag_name(node->name());
    }
    return is_blank_text(element);
  });
}

ParseResult<void> check_slots_and_fills(const Node& node, const std::vector<FillEntry>& fills,
                                        const ParserContext& context) {
  const std::string_view tag = node.name();
  if (!tag.starts_with("n-") || is_reserved_structural_tag(tag)) return {};
  static const TagRules& kNoRules = *new TagRules;  // never destroyed, as threads may read it at exit
  // A component without rules of its own falls back to a default-constructed set, so stray content
  // and duplicate names are still checked for it.
  const TagRules* found = find_tag_rules(tag, context.user_rules);
  const TagRules& rules = found ? *found : kNoRules;
  const std::string_view source = context.source;
  const Template* body = node.body();
  const auto at_tag = [&](std::string message) { return error_at_token(source, node.start_tag().token, std::move(message)); };
  // An absent list allows every name, whereas a list that is present but empty allows none.
  const auto allows = [&](std::string_view slot) {
    return !rules.allowed_slots || std::ranges::find(*rules.allowed_slots, slot) != rules.allowed_slots->end();
  };
  const auto too_few = [&](std::size_t counted) {
    return at_tag(fmt::format("Tag '<{}>' requires {} slot(s), but only {} <n-fill> tag(s) were provided.", tag,
                              rules.required_slots.size(), counted));
  };
  const auto missing = [&](std::string_view slot) {
    return at_tag(fmt::format("Tag '<{}>' must have a slot named '{}'.", tag, slot));
  };

  if (fills.empty()) {
    const bool default_content = body != nullptr && has_content(body->elements);
    const std::size_t counted = default_content ? 1 : 0;
    if (default_content && !allows("default")) {
      return std::unexpected(
          at_tag(fmt::format("Tag '<{}>' does not allow a 'default' slot, but body content was provided.", tag)));
    }
    // With `title` and `footer` required, plain body content counts as 1 of 2 and is refused here.
    if (!rules.required_slots.empty() && counted < rules.required_slots.size()) return std::unexpected(too_few(counted));
    // `counted` is at most 1, so whoever gets here with required slots has exactly one of them,
    // and looking at the front is enough.
    if (!rules.required_slots.empty() && rules.required_slots.front() != "default") {
      return std::unexpected(missing(rules.required_slots.front()));
    }
    return {};
  }

  if (body != nullptr) {
    if (auto r = check_content_next_to_fills(body->elements, source); !r) return r;
  }
  // `static_names` gathers every literal name, `matched` those that use up an allowed slot, and
  // `outside` those not under control flow, which must be unique.
  std::set<std::string> static_names;
  std::set<std::string> matched;
  std::set<std::string> outside;
  std::size_t counted = 0;
  std::size_t dynamic_outside = 0;
  bool some_dynamic = false;
  bool dynamic_in_loop = false;
  for (const FillEntry& fill : fills) {
    const FillName name = fill_name_of(*fill.node);
    if (name.kind == FillName::dynamic) {
      some_dynamic = true;
      if (!fill.in_control_flow) ++dynamic_outside;
      // A loop may produce any number of names, so its dynamic fill is not counted; the flag turns
      // off the required-slot checks below instead.
      if (fill.in_loop) {
        dynamic_in_loop = true;
      } else {
        ++counted;
      }
      continue;
    }
    if (name.kind == FillName::none) {
      ++counted;
      continue;
    }
    const Token& fill_tag = fill.node->start_tag().token;
    if (!allows(name.name)) {
      return std::unexpected(error_at_token(
          source, fill_tag, fmt::format("Tag '<{}>' does not allow a slot named '{}'.", tag, name.name)));
    }
    if (rules.allowed_slots) matched.insert(name.name);
    if (auto declared = rules.slot_data_fields.find(name.name); declared != rules.slot_data_fields.end()) {
      // Only a binding that lists its fields can be compared with the declared shape; a null
      // result skips the check.
      if (const std::vector<FillDataField>* fields = destructured_fields(*fill.node)) {
        const std::set<std::string_view> exposed(declared->second.begin(), declared->second.end());
        for (const FillDataField& field : *fields) {
          if (exposed.contains(field.source.content)) continue;
          const std::string note = declared->second.empty()
                                       ? std::string("This slot's declared data shape has no fields.")
                                       : fmt::format("Available fields: {}.", join(declared->second, ", "));
          return std::unexpected(error_at_token(
              source, field.source,
              fmt::format("Slot '{}' on tag '<{}>' does not expose a slot-data field named '{}'. {}", name.name, tag,
                          field.source.content, note)));
        }
      }
    }
    // Names inside control flow are left out of this comparison, so that alternative branches can
    // each fill the same slot.
    if (!fill.in_control_flow && !outside.insert(name.name).second) {
      return std::unexpected(error_at_token(
          source, fill_tag,
          fmt::format("Duplicate <n-fill> with name='{}' found. Each fill name can only appear once.", name.name)));
    }
    static_names.insert(name.name);
    ++counted;
  }
  if (rules.allowed_slots && dynamic_outside > 0) {
    const std::size_t allowed = rules.allowed_slots->size();
    // Three allowed slots with two matched leave one free, so a second dynamic fill outside
    // control flow is refused. The comparison before the subtraction keeps the unsigned result
    // from wrapping.
    const std::size_t free = allowed > matched.size() ? allowed - matched.size() : 0;
    if (dynamic_outside > free) {
      return std::unexpected(at_tag(fmt::format(
          "Tag '<{}>' allows {} slot(s), but {} are statically filled and there are {} additional dynamic fill(s) "
          "outside control flow. The dynamic fill(s) will either duplicate an existing slot or use a non-allowed "
          "name.",
          tag, allowed, matched.size(), dynamic_outside)));
    }
  }
  if (!rules.required_slots.empty() && !dynamic_in_loop) {
    // This counts fills, not distinct names: `header` filled in two branches counts as 2, and the
    // search by name below then finds a required `footer` missing.
    if (counted < rules.required_slots.size()) return std::unexpected(too_few(counted));
    // A dynamic fill could turn out to be any of the required slots, so once there is one, only
    // the count can be judged.
    if (!some_dynamic) {
      for (const std::string& slot : rules.required_slots) {
        if (!static_names.contains(slot)) return std::unexpected(missing(slot));
      }
    }
  }
  return {};
}

}  // namespace template_parser
