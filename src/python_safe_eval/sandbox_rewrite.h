#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "python_safe_eval/rewritten_nesting.h"
#include "python_safe_eval/transformer.h"
#include "python_syntax/tree.h"

namespace python_safe_eval {

// A name the walk saw, with its range in the parsed text.
struct RecordedName {
  std::string name;  // the identifier, NFKC-normalised
  std::uint32_t start;
  std::uint32_t end;
};

struct RecordedNames {
  std::vector<RecordedName> referenced;  // free reads, in walk order
  std::vector<RecordedName> assigned;    // walrus targets outside lambdas, in walk order
};

// Rewrites `tree` in place into calls helper(context, source, (start, end), ...) of the
// sandbox helpers variable, attribute, subscript, call, assign, slice, format, template and
// interpolation, which the evaluator binds together with `context` and `source`, and records
// the names it reads and assigns. A walrus inside a lambda binds a local of that lambda and,
// like a parameter, stays a plain name. The caller's text starts `source_offset` bytes into the
// parsed text; the ranges written into helper calls are relative to it. A refused construct
// gives the refusal's message; when there are several, the last in walk order (children
// before their parent), except that an unsupported comprehension target ends the walk at once.
// `outline`, as check_rewritten_nesting gives it for the tree as parsed, sizes the arena once
// and spares the walk the nodes the rewrite leaves as they are.
std::expected<RecordedNames, Refusal> rewrite_for_sandbox(python_syntax::Expression& tree,
                                                              std::uint32_t source_offset,
                                                              const RewriteOutline& outline);

// The names and the refusal `rewrite_for_sandbox` would give, without rewriting anything.
std::expected<RecordedNames, Refusal> check_for_sandbox(const python_syntax::Expression& tree);

}  // namespace python_safe_eval
