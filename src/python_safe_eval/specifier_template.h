#pragma once
#include <vector>

#include "python_syntax/tree.h"

namespace python_safe_eval {

// Whether str.format reads the elements of a nested field's format specifier as written, inside
// the specifier of a field: no brace in their text, and no field nested one level more. Such a
// specifier stays in the specifier template; any other is made apart and passed as a value.
bool readable_inside_spec(const std::vector<python_syntax::FStringElement>& elements);

// Whether the field's specifier holds fields of its own.
bool has_nested_fields(const python_syntax::FStringElement& field);

// Whether the f-string field's nested field `nested` has a specifier that the rewrite formats by
// a `format` helper call of its own: one with fields that str.format cannot read in place.
inline bool spec_formatted_apart(const python_syntax::FStringElement& nested) {
  return has_nested_fields(nested) && !readable_inside_spec(nested.format_spec);
}

}  // namespace python_safe_eval
