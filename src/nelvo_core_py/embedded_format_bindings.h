#pragma once
#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

// The three functions of the embedded-format protocol on `template_formatter`.
PyResult<PyRef> python_expression_provider(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyResult<PyRef> prepare_embedded_format(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyResult<PyRef> finish_embedded_format(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace nelvo_py
