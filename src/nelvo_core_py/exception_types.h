#pragma once
#include "nelvo_core_py/py_error.h"

namespace nelvo_py {

// The system's own exception types, both derived from ValueError, each created once per
// process (borrowed references that live for the rest of the process).
PyResult<PyObject*> template_format_error_type();
PyResult<PyObject*> i18n_compile_error_type();

}  // namespace nelvo_py
