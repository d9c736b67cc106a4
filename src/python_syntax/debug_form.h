#pragma once
#include <string>

#include "python_syntax/tree.h"

namespace python_syntax {

struct DebugFormOptions {
  bool ranges = true;  // without them the form shows structure only
};

// A one-line rendering of the node and everything under it, for messages and tests: the
// kind's name, then its fields, as in Attribute { range: 0..3, value: Name { range: 0..1,
// id: "a" }, name: "b", name_range: 2..3 }. Texts are quoted with \-escapes.
std::string debug_form(const Expression& tree, NodeId id, DebugFormOptions options = {});

}  // namespace python_syntax
