/*
 * Collects the nodes of the names a destructuring pattern binds, walking the tree with an explicit
 * stack from the outer pattern down to its identifiers. The indices found are appended to the
 * caller's list in ascending order.
 */
#include "javascript_syntax/binding_patterns.h"

#include <algorithm>

namespace javascript_syntax {

bool is_binding_identifier(Kind kind) {
  return kind == Kind::identifier || kind == Kind::undefined_name || kind == Kind::shorthand_property_identifier_pattern;
}

void collect_bound_identifiers(const SyntaxTree& tree, std::uint32_t pattern, std::vector<std::uint32_t>& out) {
  std::vector<std::uint32_t> pending{pattern};
  // Entries already in `out` keep their place; only those added from here on are sorted.
  std::size_t first = out.size();
  while (!pending.empty()) {
    std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNone) continue;
    const Node& node = tree[index];
    if (is_binding_identifier(node.kind)) {
      out.push_back(index);
      continue;
    }
    switch (node.kind) {
      case Kind::object_pattern:
      case Kind::array_pattern:
      case Kind::rest_pattern:
        for (std::uint32_t c = node.first_child; c != kNone; c = tree[c].next_sibling) {
          if (tree[c].kind != Kind::token) pending.push_back(c);
        }
        break;
      // `{a: b}` binds b, so the key is not followed.
      case Kind::pair_pattern: pending.push_back(tree.child(index, Field::value)); break;
      case Kind::object_assignment_pattern:
      // Defaults bind nothing: `[a = b]` gives a alone.
      case Kind::assignment_pattern: pending.push_back(tree.child(index, Field::left)); break;
      default: break;
    }
  }
  // Children were taken last first; the nodes are numbered in document order.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

}  // namespace javascript_syntax
