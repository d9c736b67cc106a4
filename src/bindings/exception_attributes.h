#pragma once
#include <string>

#include "bindings/py_error.h"

namespace bindings {

// Attach data to an exception instance before it is raised. Each returns the interpreter's
// error when the attribute cannot be set, and RecursionError when the instance's class may run
// Python code to set it and the stack guard refuses.
PyResult<void> set_exception_attr(PyObject* exception, const char* name, PyObject* value);
PyResult<void> set_exception_none_attr(PyObject* exception, const char* name);
PyResult<void> set_exception_diagnostic_attr(PyObject* exception, PyRef diagnostic);
PyResult<void> set_exception_code_attr(PyObject* exception, std::string_view code);
PyResult<void> set_exception_str_attr(PyObject* exception, const char* name, std::string value);

}  // namespace bindings
