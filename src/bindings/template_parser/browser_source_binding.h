#pragma once
#include "bindings/arguments.h"
#include "component_analysis/browser_source.h"

namespace bindings {

// [(name, start, end), ...]: one str per distinct name, which the tuples share.
PyResult<PyRef> free_reference_list(const component_analysis::FreeReferences& free);

// analyze_browser_source(input, mode) -> (ok, [(name, start, end), ...])
PyResult<PyRef> analyze_browser_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
