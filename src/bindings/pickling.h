#pragma once
#include "bindings/py_error.h"

namespace bindings {

// Pickling of the objects that Python code cannot rebuild by calling their class: a
// `ParseDiagnostic` and the exceptions of the system. Their classes cannot be found by name
// either (the classes are "builtins." names and the submodules are not in the module
// registry), so a pickle calls a private function of `nelvo_core._native`, the module that
// can be imported by name, and that function rebuilds the object.
enum class Unpickler { parse_diagnostic, exception };

// Adds the rebuilding functions to the extension module; once, when it is built.
PyResult<void> add_unpicklers(PyObject* module);

// The value of a __reduce__: (the unpickler, `arguments`), and `state` when given, which
// pickle hands to the rebuilt object's __setstate__.
PyResult<PyRef> reduce_through(Unpickler unpickler, PyRef arguments, PyRef state = {});

}  // namespace bindings
