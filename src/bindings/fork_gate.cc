#include "bindings/fork_gate.h"

#include <pthread.h>

#include <mutex>

#include "bindings/thread_end.h"

namespace bindings {
namespace {

// Shared by native work, exclusive for a fork. A waiting fork goes before new work, so a stream of
// calls from other threads cannot keep it waiting.
pthread_rwlock_t gate = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;

// Set on the thread whose os.fork() closed the gate before the fork: the C library's handlers
// leave the gate to the hook that opens it after the fork.
thread_local bool closed_before_fork = false;

void close_gate() {
  if (!closed_before_fork) pthread_rwlock_wrlock(&gate);
}
void open_gate_in_parent() {
  if (!closed_before_fork) pthread_rwlock_unlock(&gate);
}
// The child's one thread has another thread id than the parent's writer, which an unlock would
// take for a reader's: the child starts from a fresh gate instead.
void open_gate_in_child() {
  gate = pthread_rwlock_t PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
  closed_before_fork = false;
}

// os.fork()'s hook before the fork: waits for the work in flight with the interpreter lock
// released. While the interpreter finalizes the lock is kept, and the C library's handler waits.
PyObject* close_gate_before_fork(PyObject*, PyObject*) noexcept {
  if (closed_before_fork || interpreter_finalizing()) Py_RETURN_NONE;
  PyThreadState* saved = PyEval_SaveThread();
  pthread_rwlock_wrlock(&gate);
  try {
    PyEval_RestoreThread(saved);
  } catch (...) {
    // Only pthread_exit unwinds out of the interpreter's C code: finalizing began meanwhile.
    pthread_rwlock_unlock(&gate);
    stay_until_exit();
  }
  closed_before_fork = true;
  Py_RETURN_NONE;
}

// os.fork()'s hook after the fork, in the parent; also when the fork failed.
PyObject* open_gate_after_fork(PyObject*, PyObject*) noexcept {
  if (closed_before_fork) {
    closed_before_fork = false;
    pthread_rwlock_unlock(&gate);
  }
  Py_RETURN_NONE;
}

PyMethodDef close_definition = {"_close_native_gate", close_gate_before_fork, METH_NOARGS, nullptr};
PyMethodDef open_definition = {"_open_native_gate", open_gate_after_fork, METH_NOARGS, nullptr};

}  // namespace

PyResult<void> register_fork_hooks() {
  PyRef close = PyRef::steal(PyCFunction_New(&close_definition, nullptr));
  PyRef open = PyRef::steal(PyCFunction_New(&open_definition, nullptr));
  if (!close || !open) return fail_fetched();
  PyRef os = PyRef::steal(PyImport_ImportModule("os"));
  if (!os) return fail_fetched();
  PyRef register_at_fork = PyRef::steal(PyObject_GetAttrString(os.get(), "register_at_fork"));
  PyRef arguments = PyRef::steal(PyTuple_New(0));
  PyRef keywords = PyRef::steal(Py_BuildValue("{sOsO}", "before", close.get(), "after_in_parent", open.get()));
  if (!register_at_fork || !arguments || !keywords) return fail_fetched();
  PyRef done = PyRef::steal(PyObject_Call(register_at_fork.get(), arguments.get(), keywords.get()));
  if (!done) return fail_fetched();
  return {};
}

void install_fork_gate() {
  static std::once_flag installed;
  std::call_once(installed, [] { pthread_atfork(close_gate, open_gate_in_parent, open_gate_in_child); });
}

void enter_native_work() { pthread_rwlock_rdlock(&gate); }
void leave_native_work() { pthread_rwlock_unlock(&gate); }

}  // namespace bindings
