#pragma once
#include "bindings/arguments.h"

namespace bindings {

// compile_template(template, lang=None) -> str
PyResult<PyRef> compile_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
