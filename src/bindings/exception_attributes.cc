#include "bindings/exception_attributes.h"

namespace bindings {
namespace {

PyResult<void> set_attribute(PyObject* exception, const char* name, PyObject* value) {
  if (PyObject_SetAttrString(exception, name, value) < 0) return fail_fetched();
  return {};
}

PyResult<void> set_text_attribute(PyObject* exception, const char* name, std::string_view text) {
  PyRef value = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!value) return fail_fetched();
  return set_attribute(exception, name, value.get());
}

}  // namespace

PyResult<void> set_exception_none_attr(PyObject* exception, const char* name) {
  return set_attribute(exception, name, Py_None);
}

PyResult<void> set_exception_diagnostic_attr(PyObject* exception, PyRef diagnostic) {
  return set_attribute(exception, "diagnostic", diagnostic.get());
}

PyResult<void> set_exception_code_attr(PyObject* exception, std::string_view code) {
  return set_text_attribute(exception, "code", code);
}

PyResult<void> set_exception_str_attr(PyObject* exception, const char* name, std::string value) {
  return set_text_attribute(exception, name, value);
}

}  // namespace bindings
