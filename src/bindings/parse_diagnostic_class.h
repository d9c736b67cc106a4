#pragma once
#include <span>

#include "bindings/py_error.h"
#include "template_grammar/parse_diagnostic.h"

namespace bindings {

// Moves the record into a new Python `ParseDiagnostic` object.
PyResult<PyRef> parse_diagnostic_to_py(template_grammar::ParseDiagnostic&& record);
// A new `ParseDiagnostic` from its eight fields in declared order (str, str, then an int or None
// for each position), as pickle gives them back.
PyResult<PyRef> parse_diagnostic_from_fields(std::span<PyObject* const> fields);

}  // namespace bindings
