/*
 * Creates an exception instance by calling its class, asking the stack guard first where that may
 * run Python code, and checks that the result really is an exception.
 */
#include "bindings/exception_call.h"

#include <string>

#include "bindings/python_code_room.h"

namespace bindings {
namespace {

// The text only names the class in the too-deep error, so a failed name lookup is cleared and a
// general phrase used instead of leaving a second error pending.
std::string class_call_text(PyObject* type) {
  PyRef name = PyRef::steal(PyType_GetQualName(reinterpret_cast<PyTypeObject*>(type)));
  const char* text = name ? PyUnicode_AsUTF8(name.get()) : nullptr;
  if (text == nullptr) {
    PyErr_Clear();
    return "the exception class";
  }
  return std::string(text) + "()";
}

}  // namespace

PyResult<PyRef> call_exception_class(PyObject* type, PyObject* args) {
  if (creating_runs_python_code(reinterpret_cast<PyTypeObject*>(type)) && stack_guard::exhausted()) {
    return std::unexpected(python_code_too_deep(class_call_text(type), nullptr));
  }
  PyRef created = PyRef::steal(PyObject_Call(type, args, nullptr));
  if (!created) return fail_fetched();
  if (!PyExceptionInstance_Check(created.get())) {
    PyErr_Format(PyExc_TypeError, "calling %R should have returned an instance of BaseException, not %R", type,
                 Py_TYPE(created.get()));
    return fail_fetched();
  }
  return created;
}

}  // namespace bindings
