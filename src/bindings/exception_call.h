#pragma once
#include "bindings/py_error.h"

namespace bindings {

// A new exception from calling the exception class `type` with the tuple `args`. Calling one of
// our classes may run Python code (a replaced __new__ or __init__), and then the stack guard is
// asked first; a __new__ that returns what is not an exception is refused with TypeError, as a raise
// statement refuses it.
PyResult<PyRef> call_exception_class(PyObject* type, PyObject* args);

}  // namespace bindings
