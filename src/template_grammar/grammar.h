#pragma once
// The template grammar: template text recognised from a start rule into a tree of match nodes,
// or the farthest failure. The rules are in grammar_rules.h, the rendered errors in
// parse_error.h.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "peg/failure_report.h"
#include "peg/match_tree.h"
#include "template_grammar/grammar_rules.h"

namespace template_grammar {

// Recognising a template and walking what matched:
//
//   const auto tree = grammar_parse(Rule::template_, text);
//   if (!tree) return grammar_failure_error(source, byte_offset, tree.error());  // parse_error.h
//   const GrammarNode root = tree->top_level().front();  // the `template` node
//   for (const GrammarNode element : root.children()) {   // template_element ..., then EOI
//     if (element.rule() == Rule::EOI) continue;
//     const GrammarNode inner = element.children().front();
//     switch (inner.rule()) { ... inner.start(), inner.end(), inner.text() ... }
//   }

// A match node of the template grammar: rule(), start(), end(), text(), children().
using GrammarNode = peg::MatchNode<Rule>;
using GrammarNodes = peg::NodeList<Rule>;
// A successful recognition: top_level() nodes over the text.
using GrammarTree = peg::Recognition<Rule>;
// A refused text: the farthest failure position and the rules expected / unexpected there.
using GrammarFailure = peg::FailureReport<Rule>;

inline constexpr std::size_t kMostGrammarBytes = peg::MatchEntry::kMostOffset;

struct GrammarStatistics {
  std::size_t steps = 0;  // rule attempts plus bytes examined by scans
};

// Recognises `text` from the start rule `rule` (the system uses `template_` and
// `fill_data_pattern`). Success does not require the whole text to be consumed; both of those
// start rules end with EOI. Offsets are UTF-8 byte offsets into `text`, which the result borrows.
// Any rule can start a recognition (handy for tests), but implicit whitespace is never skipped:
// exact for the two compound start rules, which never reach a skip point in non-atomic mode.
// A text of more than kMostGrammarBytes bytes is refused, without expected rules.
std::expected<GrammarTree, GrammarFailure> grammar_parse(Rule rule, std::string_view text,
                                                         GrammarStatistics* statistics = nullptr);

// The report's message: "expected a, b, or c", "unexpected ...", ... with the rules' names.
std::string grammar_failure_message(const GrammarFailure& failure);

}  // namespace template_grammar
