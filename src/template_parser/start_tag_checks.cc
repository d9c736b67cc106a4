/*
 * Tests one start tag against the naming, placement and attribute rules of the template language
 * and returns the first violation, positioned on the tag, its name or the offending attribute. The
 * checks keep no state between calls; the source text is passed along for building errors. The
 * attribute check looks up the tag's rules, narrows the attributes to the governed names, then
 * applies the allowed groups and finally the required ones. A tag with no rules passes it at once.
 */
#include "template_parser/start_tag_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tag_vocabulary/name_list.h"
#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"
#include "tag_vocabulary/tag_tables.h"
#include "tag_vocabulary/white_space.h"
#include "template_parser/conversion.h"

namespace template_parser {

using tag_vocabulary::AttributeGroups;
using tag_vocabulary::ascii_lowercase;
using tag_vocabulary::builtin_tag_rules;
using tag_vocabulary::equals_ignoring_ascii_case;
using tag_vocabulary::is_blank;
using tag_vocabulary::is_client_event_attribute;
using tag_vocabulary::is_component_reference_tag_name;
using tag_vocabulary::is_component_tag;
using tag_vocabulary::is_dynamic_element_tag_name;
using tag_vocabulary::is_is_attribute;
using tag_vocabulary::is_prefixed_is_attribute;
using tag_vocabulary::is_reserved_structural_tag;
using tag_vocabulary::join;
using tag_vocabulary::kReservedTagNames;
using template_tree::HtmlAttr;
using template_tree::HtmlAttrKind;

namespace {

using Names = std::vector<std::string>;

bool contains(const Names& names, std::string_view name) { return std::ranges::find(names, name) != names.end(); }

// The attribute names tag rules govern, in source order: not the metadata, not the spread and
// client props directives, and not the event bindings of a component.
std::vector<std::string_view> governed_attribute_names(const HtmlStartTag& start_tag, bool is_component) {
  // The views point into the attributes of `start_tag`, so the list must not outlive it. A name
  // written twice is listed twice, which the one-per-group check relies on to count repeats.
  std::vector<std::string_view> names;
  for (const HtmlAttr& attr : start_tag.attrs) {
    const std::string_view name = attr.key.content;
    if (attr.kind == HtmlAttrKind::Meta || name == "n-bind" || name == "$n-props" || name == "n-$n-props") continue;
    // Event bindings are exempt only on components. On another tag the same name stays governed
    // and must appear in the allowed list, if the rules have one.
    if (is_component && is_client_event_attribute(name)) continue;
    names.push_back(name);
  }
  return names;
}

ParseError at_start_tag(std::string_view source, const HtmlStartTag& start_tag, std::string message) {
  return error_at_token(source, start_tag.token, std::move(message));
}

// `what` is a complete sentence that follows the position in the message and tells where the
// attribute belongs.
ParseError misplaced(std::string_view source, const HtmlStartTag& start_tag, const HtmlAttr& attr,
                     std::string_view what) {
  return error_at_token(source, attr.token,
                        fmt::format("'{}' is not supported on '<{}>' (line {}, column {}). {}", attr.key.content,
                                    start_tag.name.content, attr.token.line_col().line, attr.token.line_col().column,
                                    what));
}

constexpr bool all_start_with_n_dash(std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    if (!name.starts_with("n-")) return false;
  }
  return true;
}
// The case check returns early for names that lack the `n-` prefix. A reserved name with another
// prefix would slip past it unnoticed, so adding one stops the build here.
static_assert(all_start_with_n_dash(kReservedTagNames));

}  // namespace

// An upper-case prefix is looked at first, then the rest of the name, so a tag wrong in both ways
// is told about its prefix first.
ParseResult<void> check_structural_tag_case(const Token& name, bool is_end_tag, std::string_view source) {
  const std::string_view text = name.content;
  const std::string_view prefix = is_end_tag ? "/" : "";
  // The suggestion corrects the prefix alone: `N-Card` is answered with `<n-Card>`, or `</n-Card>`
  // for an end tag.
  if (text.size() >= 2 && text[0] == 'N' && text[1] == '-') {
    return std::unexpected(error_at_token(
        source, name,
        fmt::format("Nelvo component tag prefixes are lowercase. Write '<{}n-{}>' instead of '<{}{}>'.", prefix,
                    text.substr(2), prefix, text)));
  }
  // Every reserved name starts with "n-" (asserted above), so no other name can match one.
  if (!text.starts_with("n-")) return {};
  for (std::string_view reserved : kReservedTagNames) {
    // Both comparisons are needed: the first finds the reserved name behind any mix of cases, the
    // second lets the exact spelling through.
    if (equals_ignoring_ascii_case(text, reserved) && text != reserved) {
      return std::unexpected(error_at_token(
          source, name,
          fmt::format("Reserved Nelvo structural tags are lowercase. Write '<{}{}>' instead of '<{}{}>'.", prefix,
                      reserved, prefix, text)));
    }
  }
  return {};
}

// For each attribute the spelling is tested first, then the value, then the placement. The first
// failure in source order ends the check, so later attributes go unreported until it is corrected.
ParseResult<void> check_client_props_directive(const HtmlStartTag& start_tag, std::string_view source) {
  const bool on_component = is_component_tag(start_tag.name.content);
  for (const HtmlAttr& attr : start_tag.attrs) {
    const std::string_view name = attr.key.content;
    // Tells the two forms apart without regard to case, so that a miscased directive is caught
    // below instead of passing as an ordinary attribute.
    const bool props = equals_ignoring_ascii_case(name, "$n-props");
    if (!props && !equals_ignoring_ascii_case(name, "n-$n-props")) continue;
    if (name != "$n-props" && name != "n-$n-props") {
      return std::unexpected(error_at_token(
          source, attr.token,
          fmt::format("Nelvo client directive names are lowercase. Write '$n-props' or 'n-$n-props' instead of "
                      "'{}'.",
                      name)));
    }
    // Only the `$n-props` form is held to a value here; `n-$n-props` goes on to the placement test
    // whatever its value. A missing value and one of blanks alone are refused alike.
    if (props && (!attr.inner_value || is_blank(attr.inner_value->content))) {
      return std::unexpected(error_at_token(
          source, attr.token,
          "'$n-props' must have a non-empty client expression value, e.g. $n-props=\"{ theme: currentTheme }\"."));
    }
    if (!on_component) {
      return std::unexpected(misplaced(source, start_tag, attr,
                                       "It is a client props directive and belongs on a Nelvo component tag, "
                                       "including '<n-component>'."));
    }
  }
  return {};
}

ParseResult<void> check_node_metadata_placement(const HtmlStartTag& start_tag, std::string_view source) {
  // The answer is the same for the whole tag, so it is found once. Both metadata names are refused
  // on a reserved structural tag and accepted on any other; they are told apart only to give each
  // its own explanation.
  const bool reserved = is_reserved_structural_tag(start_tag.name.content);
  for (const HtmlAttr& attr : start_tag.attrs) {
    if (attr.kind != HtmlAttrKind::Meta) continue;
    const std::string_view name = attr.key.content;
    if (name == "#n-ignore") {
      if (reserved) {
        return std::unexpected(misplaced(source, start_tag, attr,
                                         "It belongs on a plain HTML element (the ignored subtree) or on a component "
                                         "tag (the ignored component range)."));
      }
    } else if (name == "#n-key") {
      if (reserved) {
        return std::unexpected(misplaced(source, start_tag, attr,
                                         "It belongs on a plain HTML element (the morph pairing key) or on a "
                                         "component tag (the key of the child instance)."));
      }
    } else {
      // Reached when an attribute is marked as metadata but has no branch above. A new metadata
      // name needs its own branch here, or each use of it ends in this error.
      return std::unexpected(error_at_token(
          source, attr.token,
          fmt::format("Internal error: unexpected '#n-*' attribute '{}' reached placement validation.", name)));
    }
  }
  return {};
}

// The pointer leads into the built-in map or into `user_rules`, so it must not be used after the
// caller's map is gone or the entry is erased.
const TagRules* find_tag_rules(std::string_view tag_name, const TagRulesMap& user_rules) {
  std::string_view builtin_name = tag_name;
  // Reference and dynamic element names are replaced by the key their rules are stored under. The
  // replacement serves the built-in lookup only; the caller's rules are still searched by the name
  // as written, lower-cased.
  if (is_component_reference_tag_name(tag_name)) builtin_name = "n-component";
  if (is_dynamic_element_tag_name(tag_name)) builtin_name = "n-element";
  if (tag_name.starts_with("n-")) {  // every built-in rule is for an `n-` tag
    const TagRulesMap& builtin = builtin_tag_rules();
    if (auto found = builtin.find(builtin_name); found != builtin.end()) return &found->second;
  }
  // An `n-` tag without a built-in entry also gets here, so callers can give rules to their own
  // components, but a built-in entry always wins over theirs.
  if (user_rules.empty()) return nullptr;
  // The lookup key is lower-cased but the map's keys are not: `MyTag` finds an entry stored as
  // `mytag`, and an entry stored as `MyTag` is never found.
  if (auto found = user_rules.find(ascii_lowercase(tag_name)); found != user_rules.end()) return &found->second;
  return nullptr;
}

ParseResult<void> check_tag_rules(const HtmlStartTag& start_tag, const TagRulesMap& user_rules,
                                  std::string_view source) {
  const std::string_view tag = start_tag.name.content;
  const TagRules* rules = find_tag_rules(tag, user_rules);
  if (rules == nullptr) return {};
  const std::vector<std::string_view> governed = governed_attribute_names(start_tag, is_component_tag(tag));
  // No list at all permits every attribute, while a list without groups permits none, since no
  // group can then contain the name.
  if (rules->allowed_attrs) {
    const AttributeGroups& groups = *rules->allowed_attrs;
    std::vector<std::string_view> invalid;
    for (std::string_view name : governed) {
      if (std::ranges::none_of(groups, [&](const Names& group) { return contains(group, name); })) {
        invalid.push_back(name);
      }
    }
    if (!invalid.empty()) {
      Names all;
      // The groups matter only to the exclusivity test below, so the message shows their names as
      // one flat list.
      for (const Names& group : groups) all.insert(all.end(), group.begin(), group.end());
      return std::unexpected(at_start_tag(
          source, start_tag,
          fmt::format("Tag '<{}>' can only have the following attributes: '{}'. Found invalid attributes: {}.", tag,
                      join(all, "', '"), join(invalid, ", "))));
    }
    // The names in a group exclude each other. With a group of `a` and `b`, a tag carrying both
    // finds two and fails, while one name from each of two groups passes. A group of one name
    // still refuses that name written twice.
    for (const Names& group : groups) {
      std::vector<std::string_view> found;
      for (std::string_view name : governed) {
        if (contains(group, name)) found.push_back(name);
      }
      if (found.size() >= 2) {
        return std::unexpected(at_start_tag(
            source, start_tag,
            fmt::format("Tag '<{}>' must have only one of the attributes: {}, but found multiple: {}.", tag,
                        join(group, ", "), join(found, ", "))));
      }
    }
  }
  // A spread can supply names that cannot be seen here, so the required attributes are not
  // demanded beside one. The allowed and exclusive tests have already run on the names that are
  // written out.
  const bool spread = std::ranges::any_of(start_tag.attrs, [](const HtmlAttr& attr) { return attr.key.content == "n-bind"; });
  if (spread) return {};
  const bool dynamic_element = is_dynamic_element_tag_name(tag);
  // On a dynamic element the classifiers decide which written names count as `is` or `n-is`, as
  // they also take the tag name into account. Everywhere else the name must match exactly.
  const auto satisfies = [&](std::string_view required, std::string_view name) {
    if (dynamic_element && required == "is") return is_is_attribute(tag, name);
    if (dynamic_element && required == "n-is") return is_prefixed_is_attribute(tag, name);
    return required == name;
  };
  // Every group must be satisfied, and one of its names is enough for that. An empty group could
  // never be satisfied. The group's size only selects the wording of the error.
  for (const Names& group : rules->required_attrs) {
    const bool satisfied = std::ranges::any_of(group, [&](const std::string& required) {
      return std::ranges::any_of(governed, [&](std::string_view name) { return satisfies(required, name); });
    });
    if (satisfied) continue;
    if (group.size() == 1) {
      return std::unexpected(
          at_start_tag(source, start_tag, fmt::format("Tag '<{}>' must have a '{}' attribute.", tag, group.front())));
    }
    return std::unexpected(at_start_tag(
        source, start_tag,
        fmt::format("Tag '<{}>' must have one of the following attributes: '{}'.", tag, join(group, "', '"))));
  }
  return {};
}

}  // namespace template_parser
