#include "bindings/fork_gate.h"

#include <pthread.h>

#include <mutex>

namespace bindings {
namespace {

// Shared by native work, exclusive for a fork. A waiting fork goes before new work, so a stream of
// calls from other threads cannot keep it waiting.
pthread_rwlock_t gate = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;

void close_gate() { pthread_rwlock_wrlock(&gate); }
void open_gate_in_parent() { pthread_rwlock_unlock(&gate); }
// The child's one thread has another thread id than the parent's writer, which an unlock would
// take for a reader's: the child starts from a fresh gate instead.
void open_gate_in_child() { gate = pthread_rwlock_t PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP; }

}  // namespace

void install_fork_gate() {
  static std::once_flag installed;
  std::call_once(installed, [] { pthread_atfork(close_gate, open_gate_in_parent, open_gate_in_child); });
}

void enter_native_work() { pthread_rwlock_rdlock(&gate); }
void leave_native_work() { pthread_rwlock_unlock(&gate); }

}  // namespace bindings
