#pragma once
#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

// canonicalize_locale(value) -> str
PyResult<PyRef> canonicalize_locale(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// locale_direction(value) -> "ltr", "rtl" or None
PyResult<PyRef> locale_direction(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace nelvo_py
