#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "bindings/py_ref.h"

namespace bindings {

// Exception types a binding can name before the exception exists.
enum class ErrorType {
  system,
  type,
  value,
  syntax,
  runtime,
  recursion,
  index,
  overflow,
  import,
  template_format,
  i18n_compile,
};

// A Python error as a value. Either pending (a type and a message; the instance is made only
// when it is raised or asked for) or fetched (an exception the interpreter already raised).
class PyError {
 public:
  static PyError pending(ErrorType type, std::string message);
  // Takes the interpreter's current exception; when none is set, a SystemError saying so.
  static PyError fetch();

  PyError(PyError&&) noexcept = default;
  PyError& operator=(PyError&&) noexcept = default;

  bool is_type_error() const;
  // The exception instance, created on first request. If creating it fails, this error
  // becomes the creation's error and that instance is returned instead.
  PyObject* instance();
  // Sets this error as the interpreter's current exception.
  void raise() &&;
  // A TypeError of ours or of the interpreter's C code becomes TypeError "argument '{name}':
  // {message}" keeping the original's cause. An exception raised in Python code (an argument's
  // own __index__, __len__ or __iter__), which carries a traceback, and any other error are
  // returned unchanged: the caller gets the object that was raised, unread.
  PyError with_argument_name(std::string_view name) &&;

 private:
  PyError() = default;
  ErrorType pending_type_ = ErrorType::system;
  std::string message_;
  PyRef instance_;  // set once the error exists as a Python object
};

template <class T>
using PyResult = std::expected<T, PyError>;

inline std::unexpected<PyError> fail(ErrorType type, std::string message) {
  return std::unexpected(PyError::pending(type, std::move(message)));
}
inline std::unexpected<PyError> fail_fetched() { return std::unexpected(PyError::fetch()); }

// Type object of an exception type named by `ErrorType` (a borrowed reference).
PyObject* exception_type_object(ErrorType type);

}  // namespace bindings
