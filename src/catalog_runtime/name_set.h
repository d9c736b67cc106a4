#pragma once
// How diagnostics write a set of names: "{", each name quoted, ", " between, "}".
#include <string>

#include "unicode/debug_escape.h"

namespace catalog_runtime {

// `names` in ascending byte order; `name_of` gives the name of one element.
template <class Range, class NameOf>
std::string quoted_name_set(const Range& names, NameOf name_of) {
  std::string out = "{";
  for (const auto& element : names) {
    if (out.size() > 1) out += ", ";
    out += unicode::debug_quoted(name_of(element));
  }
  out += '}';
  return out;
}

}  // namespace catalog_runtime
