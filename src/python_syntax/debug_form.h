#pragma once
#include <optional>
#include <string>

#include "python_syntax/tree.h"

namespace python_syntax {

struct DebugFormOptions {
  bool ranges = true;  // without them the form shows structure only
  // Whether a tuple or generator was written in its own parentheses.
  bool parenthesized_flags = true;
};

// A one-line rendering of the node and everything under it, for messages and tests: the
// kind's name, then its fields, as in Attribute { range: 0..3, value: Name { range: 0..1,
// id: "a" }, name: "b", name_range: 2..3 }. Texts are quoted with \-escapes. The rendering
// recurses once per level of the tree, a chain counting as one; where the calling thread's
// stack runs short, "..." stands for the rest.
std::string debug_form(const Expression& tree, NodeId id, DebugFormOptions options = {});

// The structure of the whole tree apart from layout: the debug form without ranges and without
// the flags telling whether a tuple or generator had parentheses of its own, which a text read
// in Bracketed mode cannot show. Two trees are the same expression when their forms are equal;
// literals keep their spellings (quotes, prefixes, number texts), so this is stricter than
// comparing Python's own trees. Nothing where the calling thread's stack runs short.
std::optional<std::string> comparable_form(const Expression& tree);

}  // namespace python_syntax
