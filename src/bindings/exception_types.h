#pragma once
#include <span>

#include "bindings/py_error.h"

namespace bindings {

// The system's own exception types, both derived from ValueError, each created once per
// process (borrowed references that live for the rest of the process).
PyResult<PyObject*> template_format_error_type();
PyResult<PyObject*> i18n_compile_error_type();

// An exception of one of those types from its qualified name and args, as pickle gives them
// back (pickle then restores its attributes).
PyResult<PyRef> exception_from_state(std::span<PyObject* const> state);

}  // namespace bindings
