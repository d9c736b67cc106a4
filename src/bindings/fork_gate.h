#pragma once
// Native work that runs without the interpreter lock passes through one gate, which a fork of the
// process closes: fork() waits until every such stretch of work has ended and lets none begin
// until the child exists. The child therefore starts with no lock of ours held by a thread it does
// not have (a compiler's lock, a locale cache's, a one-time initialisation's), and none of ICU's or
// OpenSSL's that our work took either. A fork waits at most for the longest call in flight.
//
// os.fork() closes the gate in a hook that runs before it, with the interpreter lock released, so
// the process's other Python threads run while it waits; a fork that does not go through the
// interpreter's hooks closes it from the C library's fork handler, with whatever locks its caller
// holds.
#include "bindings/py_error.h"

namespace bindings {

// Makes fork() close the gate; once per process, at the module's first import.
void install_fork_gate();
// Makes os.fork() close it before the fork, with the interpreter lock released; once, when the
// module is built.
PyResult<void> register_fork_hooks();

// Brackets a stretch of native work (without the interpreter lock, never nested).
void enter_native_work();
void leave_native_work();

}  // namespace bindings
