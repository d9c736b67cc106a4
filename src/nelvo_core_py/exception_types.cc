/*
 * Creates two ValueError subclasses on first use and keeps each in its own cell, so later calls
 * return the same type object.
 */
#include "nelvo_core_py/exception_types.h"

namespace nelvo_py {
namespace {

// Cells are filled with the interpreter lock held and never emptied: check, build, store.
PyResult<PyObject*> exception_type_from_cell(PyObject*& cell, const char* qualified_name) {
  if (cell != nullptr) return cell;
  PyObject* type = PyErr_NewExceptionWithDoc(qualified_name, nullptr, PyExc_ValueError, nullptr);
  if (type == nullptr) {
    // The failure is reported through the returned error, so Python's pending exception must not
    // stay set beside it.
    PyErr_Clear();
    return fail(ErrorType::system, "Failed to initialize new exception type.");
  }
  // Creating a type can run Python code and let another thread fill the cell meanwhile. The first
  // type stored wins, or `except` clauses could hold different classes.
  if (cell != nullptr) {
    Py_DECREF(type);
    return cell;
  }
  cell = type;
  return cell;
}

PyObject* template_format_error_cell = nullptr;
PyObject* i18n_compile_error_cell = nullptr;

}  // namespace

PyResult<PyObject*> template_format_error_type() {
  return exception_type_from_cell(template_format_error_cell,
                                  "nelvo_core.template_formatter.TemplateFormatError");
}

PyResult<PyObject*> i18n_compile_error_type() {
  return exception_type_from_cell(i18n_compile_error_cell, "nelvo_core.i18n.I18nCompileError");
}

}  // namespace nelvo_py
