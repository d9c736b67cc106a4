#pragma once
// The calling interpreter as the compiler of the Python a call accepts: what it reads differs
// between interpreters (its Unicode version) and between moments (its integer digit limit).
#include <string_view>

#include "bindings/py_error.h"
#include "python_syntax/host_python.h"

namespace bindings {

// Read with the interpreter lock held, at the call, for Python read from `text` (an expression,
// or a template whose expressions the calling interpreter will compile).
PyResult<python_syntax::HostPython> calling_host(std::string_view text);

}  // namespace bindings
