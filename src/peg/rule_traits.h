#pragma once

namespace peg {

// What a grammar tells the engine about the shape of its rules, so that their nodes can be stored
// compactly. By default every node is an entry of its own.
template <typename Rule>
struct RuleTraits {
  // A character rule is a normal rule that matches exactly one character and never has children.
  // Its nodes that follow each other directly, as children of one node, share one entry (a run)
  // that the match-tree views read back as one node per character.
  static constexpr bool is_character_rule(Rule) { return false; }
  // A wrapper rule's definition is a choice of rules that each have a node wherever the wrapper
  // has one, so a wrapper's node always has exactly one child over its own range. The two share
  // one entry (a chain), which the views read back as two nodes.
  static constexpr bool is_wrapper(Rule) { return false; }
};

}  // namespace peg
