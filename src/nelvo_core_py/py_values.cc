/*
 * Builds Python strings, lists and tuples from C++ values, turning a failed allocation into the
 * pending Python error.
 */
#include "nelvo_core_py/py_values.h"

namespace nelvo_py {

PyResult<PyRef> new_str(std::string_view text) {
  PyRef str = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!str) return fail_fetched();
  return str;
}

PyResult<PyRef> new_str_list(std::span<const std::string> texts) {
  return new_list(texts, [](const std::string& text) { return new_str(text); });
}

PyResult<PyRef> new_tuple(std::span<PyRef> items) {
  PyRef tuple = PyRef::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
  if (!tuple) return fail_fetched();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // PyTuple_SET_ITEM steals the reference, so release() must give it up; otherwise both the
    // tuple and the item would drop it.
    PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), items[i].release());
  }
  return tuple;
}

}  // namespace nelvo_py
