#include "bindings/released_lock.h"

#include "bindings/fork_gate.h"
#include "bindings/thread_end.h"

namespace bindings {

PyThreadState* ReleasedInterpreterLock::release_interpreter_lock() {
  if (interpreter_finalizing()) return nullptr;
  PyThreadState* saved = PyEval_SaveThread();
  enter_native_work();
  return saved;
}

void ReleasedInterpreterLock::take_back_interpreter_lock(PyThreadState* saved) noexcept {
  leave_native_work();
  // Finalizing began during the work, on another thread.
  if (interpreter_finalizing()) stay_until_exit();
  try {
    PyEval_RestoreThread(saved);
  } catch (...) {
    // Only pthread_exit unwinds out of the interpreter's C code: finalizing began while this
    // thread waited for the lock.
    stay_until_exit();
  }
}

}  // namespace bindings
