/*
 * Declares two entry points that build a browser artifact from a borrowed catalog and return it as
 * a new str, or the error that ended the call.
 */
#pragma once
// The browser methods of CompiledCatalog: browser_artifact_json and browser_parser_artifact_json.
#include "bindings/py_error.h"
#include "bindings/py_ref.h"

namespace bindings {

PyResult<PyRef> compiled_catalog_browser_artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                       PyObject* kwnames);
PyResult<PyRef> compiled_catalog_browser_parser_artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                              PyObject* kwnames);

}  // namespace bindings
