#pragma once
#include <string_view>

namespace javascript_syntax {

// Debian's tree-sitter runtime (0.20.x) stores a node's child count in 16 bits: a node with
// 65,536 children or more (a run of that many comments between two tokens, or an error that
// closes that many open constructs at once) corrupts the tree and crashes when it is freed.
// This conservative scan tells whether `text` stays far from that: comment runs, bracket and
// conditional nesting and chains of right-nested forms (`!!!`, `a = b = c`, labels, else-if)
// are each bounded. Texts shorter than the limit cannot reach it and are not scanned.
bool within_runtime_limits(std::string_view text);

}  // namespace javascript_syntax
