#pragma once
#include "bindings/arguments.h"

namespace bindings {

// analyze_browser_source(input, mode) -> (ok, [(name, start, end), ...])
PyResult<PyRef> analyze_browser_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
