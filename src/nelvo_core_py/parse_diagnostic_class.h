#pragma once
#include "grammar/parse_diagnostic.h"
#include "nelvo_core_py/py_error.h"

namespace nelvo_py {

// Moves the record into a new Python `ParseDiagnostic` object.
PyResult<PyRef> parse_diagnostic_to_py(nelvo_template_parser::ParseDiagnostic&& record);

}  // namespace nelvo_py
