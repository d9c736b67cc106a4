#include "bindings/py_error.h"

#include "bindings/exception_call.h"
#include "bindings/exception_types.h"
#include "bindings/python_code_room.h"

namespace bindings {

PyObject* exception_type_object(ErrorType type) {
  switch (type) {
    case ErrorType::system: return PyExc_SystemError;
    case ErrorType::type: return PyExc_TypeError;
    case ErrorType::value: return PyExc_ValueError;
    case ErrorType::syntax: return PyExc_SyntaxError;
    case ErrorType::runtime: return PyExc_RuntimeError;
    case ErrorType::recursion: return PyExc_RecursionError;
    case ErrorType::index: return PyExc_IndexError;
    case ErrorType::overflow: return PyExc_OverflowError;
    case ErrorType::import: return PyExc_ImportError;
    case ErrorType::template_format: {
      auto found = template_format_error_type();
      return found ? *found : nullptr;
    }
    case ErrorType::i18n_compile: {
      auto found = i18n_compile_error_type();
      return found ? *found : nullptr;
    }
  }
  return PyExc_SystemError;
}

PyError PyError::pending(ErrorType type, std::string message) {
  PyError error;
  error.pending_type_ = type;
  error.message_ = std::move(message);
  return error;
}

PyError PyError::fetch() {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  if (type == nullptr) {
    return pending(ErrorType::system, "attempted to fetch exception but none was set");
  }
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  PyError error;
  error.instance_ = PyRef::steal(value);
  return error;
}

bool PyError::is_type_error() const {
  if (instance_) return PyErr_GivenExceptionMatches(instance_.get(), PyExc_TypeError) != 0;
  return pending_type_ == ErrorType::type;
}

PyObject* PyError::instance() {
  if (instance_) return instance_.get();
  PyObject* type = exception_type_object(pending_type_);
  PyRef arguments = type == nullptr ? PyRef() : PyRef::steal(Py_BuildValue("(s#)", message_.data(),
                                                                           static_cast<Py_ssize_t>(message_.size())));
  auto created = arguments ? call_exception_class(type, arguments.get()) : fail_fetched();
  if (!created) {
    // The failure is fetched, or is the guard's refusal: an exception of the interpreter's own
    // types, made without Python code, so this ends at the next call.
    *this = std::move(created.error());
    return instance();
  }
  instance_ = std::move(*created);
  return instance_.get();
}

void PyError::raise() && {
  PyObject* exception = instance();
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception)), exception);
}

PyError PyError::with_argument_name(std::string_view name) && {
  if (!is_type_error()) return std::move(*this);
  if (!instance_) {
    message_ = "argument '" + std::string(name) + "': " + message_;
    return std::move(*this);
  }
  // Raised in Python code, the argument's own: the caller gets it as it was raised.
  if (PyRef traceback = PyRef::steal(PyException_GetTraceback(instance_.get()))) return std::move(*this);
  // A class made at run time may write its message with Python code: without room to run it, the
  // refusal is the error, as it is where the code that raised it could not have run.
  if (class_runs_python_code(instance_.get())) {
    if (auto room = room_for_python_code("__str__()", instance_.get()); !room) return std::move(room.error());
  }
  PyRef text = PyRef::steal(PyObject_Str(instance_.get()));
  if (!text) return fetch();
  PyRef renamed = PyRef::steal(PyUnicode_FromFormat("argument '%.200s': %U", std::string(name).c_str(), text.get()));
  if (!renamed) return fetch();
  PyRef replacement = PyRef::steal(PyObject_CallOneArg(PyExc_TypeError, renamed.get()));
  if (!replacement) return fetch();
  if (PyObject* cause = PyException_GetCause(instance_.get())) {
    PyException_SetCause(replacement.get(), cause);  // steals the new reference
  }
  PyError error;
  error.instance_ = std::move(replacement);
  return error;
}

}  // namespace bindings
