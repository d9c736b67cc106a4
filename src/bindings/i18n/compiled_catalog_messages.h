/*
 * Declares entry points that take a raw Python call, with the values in `args` and any keyword
 * names in `kwnames`, and return a new str or the error that ended the call.
 */
#pragma once
// The message methods of CompiledCatalog: format, resolve_json and resolve_rich_json.
#include "bindings/py_error.h"
#include "bindings/py_ref.h"

namespace bindings {

PyResult<PyRef> compiled_catalog_format(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyResult<PyRef> compiled_catalog_resolve_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                              PyObject* kwnames);
PyResult<PyRef> compiled_catalog_resolve_rich_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                   PyObject* kwnames);

}  // namespace bindings
