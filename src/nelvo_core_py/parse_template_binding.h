#pragma once
#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

// template_parser.parse_template(input, lang=None, user_rules=None)
PyResult<PyRef> parse_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace nelvo_py
