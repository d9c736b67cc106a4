#pragma once
#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

// analyze_browser_source(input, mode) -> (ok, [(name, start, end), ...])
PyResult<PyRef> analyze_browser_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace nelvo_py
