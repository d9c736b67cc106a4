#pragma once
#include <exception>
#include <new>

#include "bindings/py_error.h"
#include "bindings/thread_end.h"
#include "stack_guard/stack_guard.h"

namespace bindings {

// Raises RecursionError "this call is too deep for this thread's stack" and returns null: a
// static exception type, so no Python code runs where the stack has little room.
[[gnu::cold, gnu::noinline]] PyObject* refuse_entry_for_stack() noexcept;

// Runs a binding body at the C API boundary: its error value is raised, and no C++
// exception crosses into the interpreter (an internal fault becomes SystemError). A thread that
// the finalizing interpreter ends inside a Python call of the body stops here, once the body's
// frames are unwound (their references kept, see PyRef). A thread without the room every entry
// asks for is refused before the body's frames are taken.
template <class Body>
PyObject* guarded_call(Body&& body) noexcept {
  if (stack_guard::lacks_entry_room()) [[unlikely]] return refuse_entry_for_stack();
  try {
    PyResult<PyRef> result = body();
    if (result) return result->release();
    std::move(result.error()).raise();
  } catch (const std::bad_alloc&) {
    // The call's own memory is released by now, so the message can be made.
    PyErr_SetString(PyExc_MemoryError, "out of memory: the native call could not allocate what it needed");
  } catch (const std::exception& fault) {
    PyErr_Format(PyExc_SystemError, "Internal error: %s", fault.what());
  } catch (...) {
    if (unwinding_thread_exit()) stay_until_exit();
    PyErr_SetString(PyExc_SystemError, "Internal error: unknown fault");
  }
  return nullptr;
}

// A module-level function with the fast-call-with-keywords convention.
using FastFunction = PyResult<PyRef> (*)(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

template <FastFunction Function>
PyObject* fast_entry(PyObject* /*module*/, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  return guarded_call([&] { return Function(args, nargs, kwnames); });
}

// The table entry of a module-level function.
template <FastFunction Function>
constexpr PyMethodDef function_definition(const char* name, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fast_entry<Function>)),
          METH_FASTCALL | METH_KEYWORDS, doc};
}

// A method with the fast-call-with-keywords convention; `self` is the receiver as given.
using FastMethod = PyResult<PyRef> (*)(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

template <FastMethod Method>
PyObject* fast_method_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  return guarded_call([&] { return Method(self, args, nargs, kwnames); });
}

// The table entry of a method; `doc` holds its text signature, with "$self" first.
template <FastMethod Method>
constexpr PyMethodDef method_definition(const char* name, const char* doc) {
  return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fast_method_entry<Method>)),
          METH_FASTCALL | METH_KEYWORDS, doc};
}

// Adapts `tp_new` to a fast-call body: the tuple and dict are turned into a vector first.
PyResult<PyRef> call_with_vector(PyObject* args, PyObject* kwargs,
                                 PyResult<PyRef> (*body)(PyTypeObject*, PyObject* const*, Py_ssize_t, PyObject*),
                                 PyTypeObject* type);

}  // namespace bindings
