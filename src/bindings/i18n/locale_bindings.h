#pragma once
#include "bindings/arguments.h"

namespace bindings {

// canonicalize_locale(value) -> str
PyResult<PyRef> canonicalize_locale(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// locale_direction(value) -> "ltr", "rtl" or None
PyResult<PyRef> locale_direction(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
