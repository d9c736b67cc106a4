#pragma once
// What a thread does when the interpreter ends it at exit.
#include "bindings/py_ref.h"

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

}  // namespace bindings
