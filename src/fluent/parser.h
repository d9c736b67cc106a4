#pragma once
#include <cstddef>
#include <expected>
#include <vector>

#include "fluent/parse_error.h"
#include "fluent/source_slice.h"
#include "fluent/syntax_tree.h"

namespace fluent {

// Placeables, select expressions and call arguments nested deeper than this are a syntax error,
// so every walk over a parsed tree is bounded.
inline constexpr std::size_t kMaxNesting = 100;
// The catalog compiler's linked texts: lowering passes a variable to a function (NELVO_TEXT($name)
// for the author's { $name }), one level of call arguments below what was written, so the text it
// makes from a catalog within kMaxNesting may go one level deeper.
inline constexpr std::size_t kMaxLinkedNesting = kMaxNesting + 1;

// A resource that had syntax errors: every entry in source order, each error having become a
// Junk entry, and the errors in source order (never empty). A parse that found too little of the
// calling thread's stack left to read on stops there: its last error is that refusal (kind
// too_deep_for_stack) and the entries after it are not read. Such a refusal is no verdict on the
// text, which may parse on a larger stack.
struct ResourceWithErrors {
  Resource resource;
  std::vector<ParseError> errors;

  bool refused_for_stack() const { return errors.back().kind == ParseErrorKind::too_deep_for_stack; }
};

// Parses the text of `source` as a Fluent 1.0 resource. Every slice of the result shares the
// holder of `source`; offsets are absolute, as `source`'s are. A comment directly above a message
// or term is attached to it; adjacent comment lines of one kind form one comment.
std::expected<Resource, ResourceWithErrors> parse_resource(const SourceSlice& source,
                                                          std::size_t max_nesting = kMaxNesting);

}  // namespace fluent
