/*
 * Puts functions, classes, exceptions and child modules on a Python module and lists their names
 * in its `__all__`. The `add_*` helpers each work out a name and an object and hand both to `add`,
 * which does the writing; `new_submodule` only makes a module, which joins its parent through
 * `add_submodule`. A Python failure is fetched into the returned result, so callers have to check
 * it.
 */
#include "bindings/registration.h"

#include "bindings/arguments.h"

namespace bindings {

PyResult<void> add(PyObject* module, const char* name, PyObject* value) {
  PyRef all = PyRef::steal(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    // Only a missing `__all__` starts a new list; another error from the lookup is passed on to
    // the caller.
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return fail_fetched();
    PyErr_Clear();
    all = PyRef::steal(PyList_New(0));
    if (!all) return fail_fetched();
    if (PyObject_SetAttrString(module, "__all__", all.get()) < 0) return fail_fetched();
  }
  if (!PyList_Check(all.get())) return std::unexpected(cast_error(all.get(), "PyList"));
  PyRef text = PyRef::steal(PyUnicode_FromString(name));
  if (!text) return fail_fetched();
  if (PyList_Append(all.get(), text.get()) < 0) {
    // The append's own exception is dropped first, so none stays pending beside the error returned
    // here.
    PyErr_Clear();
    return fail(ErrorType::system, "could not append __name__ to __all__");
  }
  if (PyObject_SetAttr(module, text.get(), value) < 0) return fail_fetched();
  return {};
}

PyResult<void> add_submodule(PyObject* parent, PyObject* child) {
  const char* name = PyModule_GetName(child);
  if (name == nullptr) return fail_fetched();
  return add(parent, name, child);
}

PyResult<void> add_function(PyObject* module, PyMethodDef& definition) {
  PyRef module_name = PyRef::steal(PyModule_GetNameObject(module));
  if (!module_name) return fail_fetched();
  // The function object keeps a pointer to `definition`, which must therefore live at least as
  // long: static storage, not a local.
  PyRef function = PyRef::steal(PyCMethod_New(&definition, module, module_name.get(), nullptr));
  if (!function) return fail_fetched();
  PyRef name = PyRef::steal(PyObject_GetAttrString(function.get(), "__name__"));
  if (!name) return fail_fetched();
  if (!PyUnicode_Check(name.get())) return std::unexpected(cast_error(name.get(), "PyString"));
  // `text` points into the str held by `name`, so `name` has to stay alive until `add` returns.
  const char* text = PyUnicode_AsUTF8(name.get());
  if (text == nullptr) return fail_fetched();
  return add(module, text, function.get());
}

PyResult<void> add_class(PyObject* module, TypeCell& cell) {
  auto type = cell.get();
  if (!type) return std::unexpected(std::move(type.error()));
  return add(module, cell.class_name(), reinterpret_cast<PyObject*>(*type));
}

PyResult<void> add_exception(PyObject* module, const char* name, PyResult<PyObject*> (*exception_type)()) {
  auto type = exception_type();
  if (!type) return std::unexpected(std::move(type.error()));
  return add(module, name, *type);
}

PyResult<PyRef> new_submodule(const char* name, const char* doc) {
  PyRef module = PyRef::steal(PyModule_New(name));
  if (!module) return fail_fetched();
  PyRef text = PyRef::steal(PyUnicode_FromString(doc));
  if (!text || PyObject_SetAttrString(module.get(), "__doc__", text.get()) < 0) return fail_fetched();
  return module;
}

}  // namespace bindings
