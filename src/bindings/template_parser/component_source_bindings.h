#pragma once
#include "bindings/arguments.h"

namespace bindings {

// analyze_component_source(input) -> (ok, free_references, init_parameters, scope_writes)
PyResult<PyRef> analyze_component_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// analyze_component_scope_writes(input) -> [(name, key_start, key_end, value_start, value_end), ...]
PyResult<PyRef> analyze_component_scope_writes(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
