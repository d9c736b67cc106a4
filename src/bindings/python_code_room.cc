/*
 * Tells beforehand whether an operation on an object may run Python code, and makes the
 * RecursionError for a call that is too deep for the stack. Most checks compare the class with its
 * nearest static base: where both have the same slot or attribute, no class made at run time has
 * replaced it. Where the comparison cannot be made, the answer is true.
 */
#include "bindings/python_code_room.h"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "bindings/arguments.h"

namespace bindings {

namespace {

// For `class E(ValueError)` the walk skips E, a heap type, and stops at ValueError.
PyTypeObject* first_static_base(PyTypeObject* type) {
  while (type != nullptr && PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) type = type->tp_base;
  return type;
}

// What `type` and then `base` find under `name` (borrowed; null where nothing), or nothing when
// the name could not be made.
std::optional<std::pair<PyObject*, PyObject*>> found_under(const char* name, PyTypeObject* type, PyTypeObject* base) {
  PyRef key = PyRef::steal(PyUnicode_InternFromString(name));
  if (!key) {
    // The error is dropped because the callers return only a bool; they take the empty result as
    // true.
    PyErr_Clear();
    return std::nullopt;
  }
  return std::pair{_PyType_Lookup(type, key.get()), _PyType_Lookup(base, key.get())};
}

}  // namespace

// Defining `__new__` or `__init__` in a Python class changes the matching slot, which is what the
// comparison detects.
bool creating_runs_python_code(PyTypeObject* type) {
  PyTypeObject* base = first_static_base(type);
  return base == nullptr || type->tp_new != base->tp_new || type->tp_init != base->tp_init;
}

bool setting_runs_python_code(PyObject* instance, const char* name) {
  PyTypeObject* type = Py_TYPE(instance);
  PyTypeObject* base = first_static_base(type);
  if (base == nullptr || type->tp_setattro != base->tp_setattro) return true;
  if (type == base) return false;
  // A data descriptor of that name on the class (a property) runs when the attribute is written.
  const auto found = found_under(name, type, base);
  return !found || (found->first != nullptr && Py_TYPE(found->first)->tp_descr_set != nullptr);
}

bool getting_runs_python_code(PyObject* instance, const char* name) {
  PyTypeObject* type = Py_TYPE(instance);
  PyTypeObject* base = first_static_base(type);
  if (base == nullptr || type->tp_getattro != base->tp_getattro) return true;
  if (type == base) return false;
  const auto found = found_under(name, type, base);
  // Any redefinition below the static base counts, even a plain value that would run nothing when
  // read.
  return !found || found->first != found->second;
}

bool index_runs_python_code(PyObject* object) {
  // An int, also one of a subclass, is used as it is, without a call of its `__index__`.
  if (PyLong_Check(object)) return false;
  PyTypeObject* type = Py_TYPE(object);
  PyTypeObject* base = first_static_base(type);
  if (base == nullptr) return true;
  const auto index_of = [](PyTypeObject* of) {
    return of->tp_as_number == nullptr ? nullptr : of->tp_as_number->nb_index;
  };
  return index_of(type) != index_of(base);
}

bool class_runs_python_code(PyObject* object) { return PyType_HasFeature(Py_TYPE(object), Py_TPFLAGS_HEAPTYPE); }

PyError python_code_too_deep(std::string_view python_code, PyObject* receiver) {
  const std::string of = receiver == nullptr ? "" : fmt::format(" of '{}'", type_name_of(receiver));
  return PyError::pending(ErrorType::recursion,
                          fmt::format("calling {}{} is {}", python_code, of, stack_guard::kTooDeepForStack));
}

}  // namespace bindings
