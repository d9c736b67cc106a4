#pragma once
#include "bindings/arguments.h"

namespace bindings {

// template_parser.parse_template(input, lang=None, user_rules=None)
PyResult<PyRef> parse_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
