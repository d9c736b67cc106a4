/*
 * Holds the out-of-line half of the C API boundary: the refusal for a thread short of stack, and
 * the step that turns a tuple and dict call into the vector form that binding bodies read.
 */
#include "bindings/entry.h"

#include <string_view>
#include <vector>

namespace bindings {

namespace {

constexpr char kEntryTooDeep[] = "this call is too deep for this thread's stack";
// Keeps the message ending in the stack guard's own wording; the build fails if the two drift
// apart.
static_assert(std::string_view(kEntryTooDeep).ends_with(stack_guard::kTooDeepForStack));

}  // namespace

PyObject* refuse_entry_for_stack() noexcept {
  PyErr_SetString(PyExc_RecursionError, kEntryTooDeep);
  return nullptr;
}

// A call f(1, x=2) reaches the body as vector {1, 2}, nargs 1 and kwnames ("x",); without keywords
// kwnames is null. The vector's items are borrowed from args and kwargs, and the vector itself is
// gone once the body returns.
PyResult<PyRef> call_with_vector(PyObject* args, PyObject* kwargs,
                                 PyResult<PyRef> (*body)(PyTypeObject*, PyObject* const*, Py_ssize_t, PyObject*),
                                 PyTypeObject* type) {
  const Py_ssize_t nargs = PyTuple_GET_SIZE(args);
  std::vector<PyObject*> vector(static_cast<std::size_t>(nargs));
  for (Py_ssize_t i = 0; i < nargs; ++i) vector[static_cast<std::size_t>(i)] = PyTuple_GET_ITEM(args, i);
  PyRef kwnames;
  if (kwargs != nullptr && PyDict_GET_SIZE(kwargs) > 0) {
    kwnames = PyRef::steal(PyTuple_New(PyDict_GET_SIZE(kwargs)));
    if (!kwnames) return fail_fetched();
    Py_ssize_t position = 0;
    Py_ssize_t index = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
      // PyDict_Next lends the key while PyTuple_SET_ITEM takes a reference over, so one is added
      // first.
      Py_INCREF(key);
      PyTuple_SET_ITEM(kwnames.get(), index++, key);
      vector.push_back(value);
    }
  }
  return body(type, vector.data(), nargs, kwnames.get());
}

}  // namespace bindings
