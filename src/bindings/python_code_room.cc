#include "bindings/python_code_room.h"

#include <fmt/format.h>

#include "bindings/arguments.h"

namespace bindings {

PyError python_code_too_deep(std::string_view python_code, PyObject* receiver) {
  const std::string of = receiver == nullptr ? "" : fmt::format(" of '{}'", type_name_of(receiver));
  return PyError::pending(ErrorType::recursion,
                          fmt::format("calling {}{} is {}", python_code, of, stack_guard::kTooDeepForStack));
}

}  // namespace bindings
