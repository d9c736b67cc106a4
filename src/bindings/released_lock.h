#pragma once
// Native work without the interpreter lock: while one thread parses, formats or compiles, the
// other threads of the process run Python, and other native calls run beside it.
#include <cstddef>
#include <utility>

#include "bindings/py_ref.h"

namespace bindings {

// Releases the interpreter lock for its lifetime and takes it back when it goes, also when an
// exception leaves the scope (so the handler that raises it holds the lock again). The work in
// between passes through the fork gate.
//
// While the interpreter finalizes, the lock is kept: only the finalizing thread can hold it then,
// and other threads must not run again. A thread that comes back from its work once finalizing
// has begun never gets the lock again: the interpreter would end it with pthread_exit, whose
// unwinding would run our callers' destructors on Python objects without the lock, so the thread
// stays where it is until the process ends (as newer interpreters do with such threads).
class ReleasedInterpreterLock {
 public:
  explicit ReleasedInterpreterLock(bool release = true) : saved_(release ? release_interpreter_lock() : nullptr) {}
  ReleasedInterpreterLock(const ReleasedInterpreterLock&) = delete;
  ReleasedInterpreterLock& operator=(const ReleasedInterpreterLock&) = delete;
  ~ReleasedInterpreterLock() {
    if (saved_ != nullptr) take_back_interpreter_lock(saved_);
  }

 private:
  // The thread's state, or null when the lock is kept.
  static PyThreadState* release_interpreter_lock();
  static void take_back_interpreter_lock(PyThreadState* saved) noexcept;

  PyThreadState* saved_;
};

// Runs `work` with the lock released and returns its result once the lock is held again.
// `work` must touch no Python object and call no Python API: it reads C++ values and views of
// buffers that the call's arguments keep alive (the caller holds every argument for the whole
// call, and a str's UTF-8 form lives as long as the str), and it returns C++ values only.
template <class Work>
decltype(auto) without_interpreter_lock(Work&& work) {
  ReleasedInterpreterLock released;
  return std::forward<Work>(work)();
}

// Letting go of the lock and taking it back costs about 22 ns when no other thread wants it,
// but a switch of threads when one does, so work of less than about ten microseconds keeps the
// lock. The cheap calls guarded by size (a message, a locale value, marking or transforming
// HTML) take 1 to 3 ns per byte of input: a message with 4 KB of arguments takes 9.5 µs.
inline constexpr std::size_t kReleaseWorthBytes = 4 * 1024;

template <class Work>
decltype(auto) without_interpreter_lock_above(std::size_t input_bytes, Work&& work) {
  ReleasedInterpreterLock released(input_bytes >= kReleaseWorthBytes);
  return std::forward<Work>(work)();
}

}  // namespace bindings
