#pragma once
#include <fmt/format.h>

#include <vector>

#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

// The body of a function whose subsystem is not built yet: it is registered under its final
// name, signature and docstring, binds its arguments as the finished function will, and then
// refuses the call, naming itself.
template <const Signature& signature>
PyResult<PyRef> not_built(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  std::vector<PyObject*> bound(signature.parameters.size());
  if (auto r = bind_arguments(signature, args, nargs, kwnames, bound); !r) return std::unexpected(std::move(r.error()));
  return fail(ErrorType::not_implemented, fmt::format("{}() is not implemented yet", signature.name));
}

}  // namespace nelvo_py
