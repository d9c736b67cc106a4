#pragma once
#include <expected>
#include <span>

#include "template_grammar/grammar.h"
#include "template_grammar/parse_error.h"

namespace template_grammar {

// Guards of what the grammar guarantees about match nodes. Each error is a span error at the
// node, in the text the node was recognised from.

// "Expected {rule}, got {actual}".
std::expected<void, ParseError> expect_rule(const GrammarNode& node, Rule rule);

// "Expected one of [a, b, c], got {actual}".
std::expected<void, ParseError> expect_one_of_rules(const GrammarNode& node, std::span<const Rule> rules);

// The node's first child, which must be of `rule`: "pair {node} should contain a pair {rule}"
// when there is no child, the expect_rule error when it is of another rule.
std::expected<GrammarNode, ParseError> expect_first_child(const GrammarNode& node, Rule rule);

}  // namespace template_grammar
