#include "bindings/fork_gate.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "bindings/thread_end.h"

namespace bindings {
namespace {

// The count of calls in flight, and above it what forks ask of the calls that would begin: a call
// takes its place with one atomic step unless a fork is near.
constexpr std::uint64_t kShut = std::uint64_t{1} << 63;    // wait: a fork waits for the calls in flight
constexpr std::uint64_t kComing = std::uint64_t{1} << 62;  // a fork is on its way: let it go first
constexpr std::uint64_t kCalls = kComing - 1;
std::atomic<std::uint64_t> gate{0};

// The forks' side, and the waits for it to change. The mutex is held only for a few steps at a
// time, never while other code runs and never across a fork.
pthread_mutex_t mutex = PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
int hooks_waiting = 0;      // os.fork() hooks waiting for the calls in flight
int forks_coming = 0;       // threads past that wait whose fork is not over
bool inside_fork = false;   // from the C library's prepare handler to its parent handler
thread_local bool fork_coming_here = false;

// A lock call that fails leaves the gate's state unknown: going on could let a fork copy a lock of
// ours held, or hang every call, so the process stops and says why.
void check(int result, const char* call) {
  if (result == 0) return;
  std::fprintf(stderr, "nelvo_core: the fork gate's %s failed: %s\n", call, std::strerror(result));
  std::abort();
}

class Held {
 public:
  Held() { check(pthread_mutex_lock(&mutex), "pthread_mutex_lock"); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { check(pthread_mutex_unlock(&mutex), "pthread_mutex_unlock"); }

  void wait() { check(pthread_cond_wait(&changed, &mutex), "pthread_cond_wait"); }
  void wake_all() { check(pthread_cond_broadcast(&changed), "pthread_cond_broadcast"); }
  void wait_for_calls_in_flight() {
    while ((gate.load(std::memory_order_acquire) & kCalls) != 0) wait();
  }
  // Writes what the forks ask into the gate's word, keeping the count.
  void publish() {
    const std::uint64_t asked = (hooks_waiting > 0 || inside_fork ? kShut : 0) | (forks_coming > 0 ? kComing : 0);
    std::uint64_t word = gate.load(std::memory_order_relaxed);
    while (!gate.compare_exchange_weak(word, (word & kCalls) | asked, std::memory_order_acq_rel)) {
    }
    wake_all();
  }
};

void end_fork_coming_here() {
  if (!fork_coming_here) return;
  fork_coming_here = false;
  --forks_coming;
}

// A call takes its place, or waits for the forks to let it.
bool enter(bool let_fork_go_first) {
  std::uint64_t word = gate.load(std::memory_order_relaxed);
  while ((word & (kShut | kComing)) == 0) {
    if (gate.compare_exchange_weak(word, word + 1, std::memory_order_acquire, std::memory_order_relaxed)) return true;
  }
  Held held;
  for (;;) {
    word = gate.load(std::memory_order_relaxed);
    if ((word & kShut) != 0) {
      held.wait();
    } else if ((word & kComing) != 0 && let_fork_go_first) {
      return false;
    } else {
      gate.fetch_add(1, std::memory_order_acquire);
      return true;
    }
  }
}

// The C library's handlers, around fork() itself.
void close_gate() {
  Held held;
  inside_fork = true;
  held.publish();
  held.wait_for_calls_in_flight();
}
void open_gate_in_parent() {
  Held held;
  inside_fork = false;
  end_fork_coming_here();
  held.publish();
}
// The child's one thread starts from a fresh gate: the parent's other threads may have held the
// mutex, and waited on the condition, at the fork.
void open_gate_in_child() {
  mutex = pthread_mutex_t PTHREAD_ERRORCHECK_MUTEX_INITIALIZER_NP;
  changed = pthread_cond_t PTHREAD_COND_INITIALIZER;
  hooks_waiting = 0;
  forks_coming = 0;
  inside_fork = false;
  fork_coming_here = false;
  gate.store(0, std::memory_order_relaxed);
}

// os.fork()'s hook before the fork, which other code's hooks registered before ours follow: waits
// for the calls in flight with the interpreter lock released, and holds nothing when it returns.
// Calls that would begin meanwhile wait until this thread holds the interpreter lock again, and
// after that let it go first (see enter_native_work). While the interpreter finalizes the lock is
// kept, and the C library's handler waits.
PyObject* wait_before_fork(PyObject*, PyObject*) noexcept {
  if (fork_coming_here || interpreter_finalizing()) Py_RETURN_NONE;
  PyThreadState* saved = PyEval_SaveThread();
  {
    Held held;
    ++hooks_waiting;
    held.publish();
    held.wait_for_calls_in_flight();
  }
  try {
    PyEval_RestoreThread(saved);
  } catch (...) {
    // Only pthread_exit unwinds out of the interpreter's C code: finalizing began meanwhile.
    {
      Held held;
      --hooks_waiting;
      held.publish();
    }
    stay_until_exit();
  }
  Held held;
  --hooks_waiting;
  ++forks_coming;
  fork_coming_here = true;
  held.publish();
  Py_RETURN_NONE;
}

// os.fork()'s hook after the fork, in the parent. The C library's handler has normally ended the
// fork on this thread already; not when the interpreter's hooks ran around no fork() (a failure
// before it, or vfork).
PyObject* end_fork_in_parent(PyObject*, PyObject*) noexcept {
  if (fork_coming_here) {
    Held held;
    end_fork_coming_here();
    held.publish();
  }
  Py_RETURN_NONE;
}

PyMethodDef before_definition = {"_wait_before_fork", wait_before_fork, METH_NOARGS, nullptr};
PyMethodDef after_definition = {"_end_fork_in_parent", end_fork_in_parent, METH_NOARGS, nullptr};

}  // namespace

PyResult<void> register_fork_hooks() {
  PyRef before = PyRef::steal(PyCFunction_New(&before_definition, nullptr));
  PyRef after = PyRef::steal(PyCFunction_New(&after_definition, nullptr));
  if (!before || !after) return fail_fetched();
  PyRef os = PyRef::steal(PyImport_ImportModule("os"));
  if (!os) return fail_fetched();
  PyRef register_at_fork = PyRef::steal(PyObject_GetAttrString(os.get(), "register_at_fork"));
  PyRef arguments = PyRef::steal(PyTuple_New(0));
  PyRef keywords = PyRef::steal(Py_BuildValue("{sOsO}", "before", before.get(), "after_in_parent", after.get()));
  if (!register_at_fork || !arguments || !keywords) return fail_fetched();
  PyRef done = PyRef::steal(PyObject_Call(register_at_fork.get(), arguments.get(), keywords.get()));
  if (!done) return fail_fetched();
  return {};
}

void install_fork_gate() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    check(pthread_atfork(close_gate, open_gate_in_parent, open_gate_in_child), "pthread_atfork");
  });
}

bool fork_coming_on_this_thread() { return fork_coming_here; }

bool enter_native_work_unless_fork_coming() { return enter(true); }
void enter_native_work() { static_cast<void>(enter(false)); }

void leave_native_work() {
  // The last call out wakes the fork waiting for it.
  const std::uint64_t word = gate.fetch_sub(1, std::memory_order_release);
  if ((word & kShut) != 0 && (word & kCalls) == 1) {
    Held held;
    held.wake_all();
  }
}

}  // namespace bindings
