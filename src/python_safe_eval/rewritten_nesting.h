#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "python_syntax/syntax_error.h"
#include "python_syntax/tree.h"

namespace python_safe_eval {

// How deeply the printed form of an expression's sandbox rewrite nests, each measure an upper
// bound over every path from its top to a leaf. The rewrite turns names, calls, attributes,
// subscripts, slices and walruses into helper calls, so it nests more than the text it came
// from: a.b.c is attribute(.., attribute(.., variable(..), 'b'), 'c').
struct RewrittenNesting {
  // Open brackets, which Python's tokenizer takes 200 deep.
  std::uint32_t brackets = 0;
  // Levels of Python's parser stack (its limit is 6000): a bracket costs at most 30 (the rules
  // from an expression down to the bracket; 28 for a helper call's argument, 23 for an item
  // `*x` of a list), a unary operation or a part of a conditional 1, other nestings 2, a
  // lambda's default 8, the link of an operator chain nothing (a loop in the parser), and the
  // way from the top down 32. Python 3.11 measured spends at most these.
  std::uint32_t parser_levels = 0;
  // Nodes of Python's own tree one inside the other, each a level of the recursion with which
  // Python's compiler walks the tree.
  std::uint32_t height = 0;

  friend bool operator==(const RewrittenNesting&, const RewrittenNesting&) = default;
};

// The nesting of the rewrite of `tree`, a tree as parsed (not yet rewritten); any name read
// counts as a helper call, as a free one becomes.
RewrittenNesting measure_rewritten_nesting(const python_syntax::Expression& tree);

// The most the rewritten form may nest: Python 3.11 reads it within its tokenizer's and
// parser's limits, and compiles it while at least height / 3 of its default recursion limit of
// 1000 is left (its compiler recurses three times per level), so from a call stack up to about
// 500 deep. The parser levels stop 100 short of Python's 6000, for the paths not measured: the
// deepest nested lambda defaults accepted are 725 where Python compiles the rewrite of 739.
inline constexpr RewrittenNesting kMostRewrittenNesting{200, 5900, 1500};

// What the pass that measures the nesting learns for the sandbox rewrite, which then need not
// read every node again.
struct RewriteOutline {
  // The nodes that become helper calls, and one more for each replacement field of an f- or
  // t-string: what the rewrite makes room for in the arena before it starts.
  std::size_t helper_sites = 0;
  // By node, empty for a tree too small to be measured: whether the rewrite leaves the node and
  // everything under it as parsed (literals, and operations and displays of them).
  std::vector<bool> untouched;
};

// A refusal of an expression whose rewritten form would nest deeper than
// `kMostRewrittenNesting`, placed at the node at the bottom of the deepest path; else the
// outline of its rewrite, made in the same pass over the nodes.
std::expected<RewriteOutline, python_syntax::SyntaxError> check_rewritten_nesting(
    const python_syntax::Expression& tree);

}  // namespace python_safe_eval
