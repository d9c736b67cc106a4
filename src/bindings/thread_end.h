#pragma once
// What a thread does when the interpreter ends it at exit.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <exception>

namespace bindings {

// True once the interpreter has begun to finalize.
inline bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing() != 0;
#else
  return _Py_IsFinalizing() != 0;
#endif
}

// A thread that the finalizing interpreter would end with pthread_exit sleeps instead until the
// process ends: unwinding it would run destructors that touch Python objects without the
// interpreter lock. It holds no lock of ours.
[[noreturn]] void stay_until_exit() noexcept;

// Inside a `catch (...)` handler: true when what unwinds is pthread_exit ending the thread. The C++
// runtime sees that unwinding as a foreign exception, which it cannot hand out as an
// exception_ptr, while it can every C++ exception. Asking binds no reference to it.
inline bool unwinding_thread_exit() { return std::current_exception() == nullptr; }

}  // namespace bindings
