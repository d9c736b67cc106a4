#include "bindings/released_lock.h"

#include "bindings/fork_gate.h"
#include "bindings/thread_end.h"

namespace bindings {
namespace {

// Takes the lock back on a thread that let it go. A thread the finalizing interpreter would end
// meanwhile stays where it is instead.
void take_interpreter_lock(PyThreadState* saved) noexcept {
  if (interpreter_finalizing()) stay_until_exit();
  try {
    PyEval_RestoreThread(saved);
  } catch (...) {
    // Only pthread_exit unwinds out of the interpreter's C code: finalizing began while this
    // thread waited for the lock.
    stay_until_exit();
  }
}

}  // namespace

PyThreadState* ReleasedInterpreterLock::release_interpreter_lock() {
  // A call from a fork hook keeps the lock: the fork is on its way on this thread.
  if (interpreter_finalizing() || fork_coming_on_this_thread()) return nullptr;
  PyThreadState* saved = PyEval_SaveThread();
  if (enter_native_work_unless_fork_coming()) return saved;
  // Another thread's fork is on its way and holds the lock: waiting for the lock lets it fork
  // first, and the work begins after (or while that thread's other hooks let the lock go).
  take_interpreter_lock(saved);
  if (interpreter_finalizing()) return nullptr;
  saved = PyEval_SaveThread();
  enter_native_work();
  return saved;
}

void ReleasedInterpreterLock::take_back_interpreter_lock(PyThreadState* saved) noexcept {
  leave_native_work();
  take_interpreter_lock(saved);
}

}  // namespace bindings
