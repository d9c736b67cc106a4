#pragma once
#include "bindings/arguments.h"

namespace bindings {

// The three functions of the embedded-format protocol on `template_formatter`.
PyResult<PyRef> python_expression_provider(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyResult<PyRef> prepare_embedded_format(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyResult<PyRef> finish_embedded_format(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
