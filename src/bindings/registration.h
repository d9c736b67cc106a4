#pragma once
#include "bindings/py_error.h"
#include "bindings/type_cell.h"

namespace bindings {

// Registration primitives of the module body. Each appends the name to the module's
// `__all__` (creating the list on first use) and then sets the attribute.
PyResult<void> add(PyObject* module, const char* name, PyObject* value);
PyResult<void> add_submodule(PyObject* parent, PyObject* child);
PyResult<void> add_function(PyObject* module, PyMethodDef& definition);
PyResult<void> add_class(PyObject* module, TypeCell& cell);
PyResult<void> add_exception(PyObject* module, const char* name, PyResult<PyObject*> (*exception_type)());
// Creates a module with a plain (not dotted) name and its docstring, outside the interpreter's
// module registry.
PyResult<PyRef> new_submodule(const char* name, const char* doc);

}  // namespace bindings
