/*
 * Declares two catalog methods in CPython's fastcall form: `args` holds the positional values,
 * then the keyword values named by `kwnames`. Each gives a Python reference or an error.
 */
#pragma once
// The browser methods of CompiledCatalog: browser_artifact_json and browser_parser_artifact_json.
#include "nelvo_core_py/py_error.h"
#include "nelvo_core_py/py_ref.h"

namespace nelvo_py {

PyResult<PyRef> compiled_catalog_browser_artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                       PyObject* kwnames);
PyResult<PyRef> compiled_catalog_browser_parser_artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                              PyObject* kwnames);

}  // namespace nelvo_py
