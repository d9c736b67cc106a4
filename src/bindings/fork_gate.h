#pragma once
// Native work that runs without the interpreter lock passes through one gate, which a fork of the
// process closes: fork() waits until every such stretch of work has ended and lets none begin
// until the child exists. The child therefore starts with no lock of ours held by a thread it does
// not have (a compiler's lock, a locale cache's, a one-time initialisation's), and none of ICU's or
// OpenSSL's that our work took either.
//
// Calls are kept waiting only while a fork waits for the calls in flight, which need nothing but
// time: in os.fork()'s own hook, with the interpreter lock released, and inside fork(), in the C
// library's handler, after every fork hook of the interpreter has run and its import lock is
// taken. Neither holds a lock of ours while other code's hooks run, so a thread may wait at the
// gate holding any lock of theirs. Other code's hooks registered before ours run after our hook;
// calls that would begin meanwhile let the forking thread go first (they wait for the interpreter
// lock once, which it holds until the fork is over unless another hook lets it go), and the
// handler inside fork() waits, with the interpreter lock held, only for calls begun in such a
// pause. A fork that does not go through the interpreter's hooks waits in the handler, with
// whatever locks its caller holds.
#include "bindings/py_error.h"

namespace bindings {

// Makes fork() close the gate; once per process, at the module's first import.
void install_fork_gate();
// Makes os.fork() wait for the calls in flight before its other hooks run; once, when the module
// is built.
PyResult<void> register_fork_hooks();

// True on a thread from os.fork()'s hook until its fork is over: its calls (made by other fork
// hooks) keep the interpreter lock and do not pass through the gate.
bool fork_coming_on_this_thread();

// Bracket a stretch of native work (without the interpreter lock, never nested); entering waits
// while a fork waits for the calls in flight. The first form returns false, without entering,
// while another thread's fork is on its way holding the interpreter lock: the caller then takes
// the interpreter lock and lets it go once, so that the fork goes first, and enters with the
// second.
[[nodiscard]] bool enter_native_work_unless_fork_coming();
void enter_native_work();
void leave_native_work();

}  // namespace bindings
