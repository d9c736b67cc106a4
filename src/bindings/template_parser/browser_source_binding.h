#pragma once
#include "bindings/arguments.h"
#include "component_analysis/browser_source.h"

namespace bindings {

// [(name, start, end), ...]: one str per distinct name, which the tuples share.
PyResult<PyRef> free_reference_list(const component_analysis::FreeReferences& free);

// An analysis given up for the thread's stack raises RecursionError, in the front end's words.
std::unexpected<PyError> too_deep_for_stack(const component_analysis::TooDeepForStack& refusal);

// analyze_browser_source(input, mode) -> (ok, [(name, start, end), ...])
PyResult<PyRef> analyze_browser_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
