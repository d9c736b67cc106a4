#pragma once
// Python code that a binding runs (a hook it reads, a method of an argument) may call this module
// again, which runs it again: each round takes native stack that the interpreter's recursion limit
// counts as one level or not at all, so a thread of 1 MiB runs out before the limit is met. Every
// binding asks here before it runs Python code, and such rounds end in RecursionError instead.
#include <string_view>

#include "bindings/py_error.h"
#include "stack_guard/stack_guard.h"

namespace bindings {

// RecursionError "calling {python_code} of '{type}' is too deep for this thread's stack"; without
// a receiver, "calling {python_code} is ...".
PyError python_code_too_deep(std::string_view python_code, PyObject* receiver);

// Nothing when the calling frame leaves the thread's margin free for Python code: `python_code`
// names what would run ("__index__()", "sys.get_int_max_str_digits()"), `receiver` the object
// whose method it is, if any.
inline PyResult<void> room_for_python_code(std::string_view python_code, PyObject* receiver = nullptr) {
  if (!stack_guard::exhausted()) [[likely]] return {};
  return std::unexpected(python_code_too_deep(python_code, receiver));
}

// The same for Python code of the standard library whose stack is known: `room` bytes below the
// calling frame.
inline PyResult<void> room_for_library_code(std::string_view python_code, std::size_t room,
                                            PyObject* receiver = nullptr) {
  if (!stack_guard::lacks_room(room)) [[likely]] return {};
  return std::unexpected(python_code_too_deep(python_code, receiver));
}

// A class made at run time (a heap type, such as our exception classes) can have __new__, __init__,
// __setattr__ or a descriptor replaced with Python code; the interpreter's static types run none.
// While a heap type's slots are still those of its first static base, its instances are made and
// written by C alone, and a refusal for the stack can still be raised as our own exception.
bool creating_runs_python_code(PyTypeObject* type);
bool setting_runs_python_code(PyObject* instance, const char* name);
// Reading attribute `name` of such an instance: Python code where the class's __getattribute__ or
// __getattr__, or what the class finds under that name, is no longer its first static base's.
bool getting_runs_python_code(PyObject* instance, const char* name);

// The same for an argument. An int (or subclass) is read without its __index__; any other object
// through its class's __index__, Python code only where a heap type's is not its static base's.
bool index_runs_python_code(PyObject* object);
// A heap type's __class__, length, iteration and comparisons may be Python code; the
// interpreter's types and those of C extensions run C alone.
bool class_runs_python_code(PyObject* object);

}  // namespace bindings
