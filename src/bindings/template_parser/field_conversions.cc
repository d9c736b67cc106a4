/*
 * Builds new Python values from single C++ values; the container and record templates in the
 * header end up in these overloads. Each returns an owned reference, or the pending Python error
 * when CPython could not make the object.
 */
#include "bindings/template_parser/field_conversions.h"

namespace bindings {

PyResult<PyRef> to_python(std::string_view text) {
  PyRef result = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!result) return fail_fetched();
  return result;
}

PyResult<PyRef> to_python(std::uint64_t number) {
  PyRef result = PyRef::steal(PyLong_FromUnsignedLongLong(number));
  if (!result) return fail_fetched();
  return result;
}

PyResult<PyRef> to_python(bool flag) { return PyRef::borrow(flag ? Py_True : Py_False); }

// PyUnicode_FromOrdinal accepts 0 to 0x10FFFF and raises ValueError beyond that.
PyResult<PyRef> to_python(char32_t character) {
  PyRef result = PyRef::steal(PyUnicode_FromOrdinal(static_cast<int>(character)));
  if (!result) return fail_fetched();
  return result;
}

PyResult<PyRef> to_python(const template_tree::LineCol& line_col) {
  PyRef result = PyRef::steal(Py_BuildValue("(KK)", static_cast<unsigned long long>(line_col.line),
                                            static_cast<unsigned long long>(line_col.column)));
  if (!result) return fail_fetched();
  return result;
}

// `template_to_python` consumes its argument, so a copy is passed and the caller's record stays
// intact; the two overloads below do the same.
PyResult<PyRef> to_python(const template_tree::Template& record) { return template_to_python(template_tree::Template(record)); }

PyResult<PyRef> to_python(const template_tree::TemplateElement& element) {
  return element_to_python(template_tree::TemplateElement(element));
}

PyResult<PyRef> to_python(const template_tree::Node& node) { return node_to_python(template_tree::Node(node)); }

}  // namespace bindings
