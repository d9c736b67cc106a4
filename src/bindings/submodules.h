#pragma once
#include "bindings/py_error.h"

namespace bindings {

// Each builds one submodule with its functions, classes, exceptions and constants, in
// registration order, and adds it to `parent`.
PyResult<void> register_html_transform(PyObject* parent);
PyResult<void> register_i18n(PyObject* parent);
PyResult<void> register_safe_eval(PyObject* parent);
PyResult<void> register_template_formatter(PyObject* parent);
PyResult<void> register_template_parser(PyObject* parent);

}  // namespace bindings
