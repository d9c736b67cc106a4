/*
 * Sets attributes on an exception instance, with each setter ending in set_exception_attr. That
 * one function asks for stack room when the class may run Python code, so the others need no check
 * of their own.
 */
#include "bindings/exception_attributes.h"

#include "bindings/python_code_room.h"

namespace bindings {

PyResult<void> set_exception_attr(PyObject* exception, const char* name, PyObject* value) {
  if (setting_runs_python_code(exception, name)) {
    if (auto room = room_for_python_code("__setattr__()", exception); !room) return room;
  }
  if (PyObject_SetAttrString(exception, name, value) < 0) return fail_fetched();
  return {};
}

namespace {

PyResult<void> set_text_attribute(PyObject* exception, const char* name, std::string_view text) {
  // Text that is not valid UTF-8 fails here, before the exception is touched.
  PyRef value = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!value) return fail_fetched();
  return set_exception_attr(exception, name, value.get());
}

}  // namespace

PyResult<void> set_exception_none_attr(PyObject* exception, const char* name) {
  return set_exception_attr(exception, name, Py_None);
}

// Setting an attribute does not take over the caller's reference, so the one `diagnostic` holds is
// dropped on return, whether or not the attribute was set.
PyResult<void> set_exception_diagnostic_attr(PyObject* exception, PyRef diagnostic) {
  return set_exception_attr(exception, "diagnostic", diagnostic.get());
}

PyResult<void> set_exception_code_attr(PyObject* exception, std::string_view code) {
  return set_text_attribute(exception, "code", code);
}

PyResult<void> set_exception_str_attr(PyObject* exception, const char* name, std::string value) {
  return set_text_attribute(exception, name, value);
}

}  // namespace bindings
