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

// A resource that had syntax errors: every entry in source order, each error having become a
// Junk entry, and the errors in source order (never empty).
struct ResourceWithErrors {
  Resource resource;
  std::vector<ParseError> errors;
};

// Parses the text of `source` as a Fluent 1.0 resource. Every slice of the result shares the
// holder of `source`; offsets are absolute, as `source`'s are. A comment directly above a message
// or term is attached to it; adjacent comment lines of one kind form one comment.
std::expected<Resource, ResourceWithErrors> parse_resource(const SourceSlice& source);

}  // namespace fluent
