#pragma once
#include <span>

#include "grammar/parse_diagnostic.h"
#include "nelvo_core_py/py_error.h"

namespace nelvo_py {

// Moves the record into a new Python `ParseDiagnostic` object.
PyResult<PyRef> parse_diagnostic_to_py(nelvo_template_parser::ParseDiagnostic&& record);
// A new `ParseDiagnostic` from its eight fields in declared order (str, str, then an int or None
// for each position), as pickle gives them back.
PyResult<PyRef> parse_diagnostic_from_fields(std::span<PyObject* const> fields);

}  // namespace nelvo_py
