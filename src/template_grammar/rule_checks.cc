/*
 * Reports a node of an unexpected rule as a ParseError inside std::expected rather than by
 * throwing, so callers test the result and pass the error on.
 */
#include "template_grammar/rule_checks.h"

#include <fmt/format.h>

namespace template_grammar {
namespace {

ParseError error_at_node(const GrammarNode& node, std::string message) {
  return span_syntax_error(node.input(), node.start(), node.end(), std::move(message));
}

}  // namespace

std::expected<void, ParseError> expect_rule(const GrammarNode& node, Rule rule) {
  if (node.rule() == rule) return {};
  return std::unexpected(
      error_at_node(node, fmt::format("Expected {}, got {}", rule_debug_name(rule), rule_debug_name(node.rule()))));
}

// The list of names grows during the search and is dropped at the first match. An empty `rules`
// fails for any node, with "[]" in the message.
std::expected<void, ParseError> expect_one_of_rules(const GrammarNode& node, std::span<const Rule> rules) {
  std::string names;
  for (const Rule rule : rules) {
    if (rule == node.rule()) return {};
    if (!names.empty()) names += ", ";
    names += rule_debug_name(rule);
  }
  return std::unexpected(
      error_at_node(node, fmt::format("Expected one of [{}], got {}", names, rule_debug_name(node.rule()))));
}

std::expected<GrammarNode, ParseError> expect_first_child(const GrammarNode& node, Rule rule) {
  if (!node.has_children()) {
    return std::unexpected(error_at_node(
        node, fmt::format("pair {} should contain a pair {}", rule_debug_name(node.rule()), rule_debug_name(rule))));
  }
  // front() relies on the test above for a child to exist. Later children are not looked at, and a
  // wrong child is reported over its own span, not the parent's.
  const GrammarNode child = node.children().front();
  if (auto checked = expect_rule(child, rule); !checked) return std::unexpected(std::move(checked.error()));
  return child;
}

}  // namespace template_grammar
