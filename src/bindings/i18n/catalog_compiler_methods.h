#pragma once
// The bodies of CatalogCompiler's methods and of the CompiledCatalog getters that read what a
// compile made.
#include "bindings/py_error.h"
#include "bindings/py_ref.h"

namespace bindings {

PyResult<PyRef> catalog_compiler_compile(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyResult<PyRef> catalog_compiler_compile_link_unit(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                   PyObject* kwnames);
PyResult<PyRef> catalog_compiler_analyze_source(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                PyObject* kwnames);
PyResult<PyRef> catalog_compiler_clear(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

PyObject* compiled_catalog_revision(PyObject* self, void*) noexcept;
PyObject* compiled_catalog_formats_revision(PyObject* self, void*) noexcept;

}  // namespace bindings
