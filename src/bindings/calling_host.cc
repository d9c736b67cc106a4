#include "bindings/calling_host.h"

#include <fmt/format.h>

#include "bindings/python_code_room.h"

namespace bindings {
namespace {

// The calling interpreter's own tables, which hold no state and may be read from any thread.
bool reads_identifier_character(char32_t code_point, bool first) {
  return first ? _PyUnicode_IsXidStart(code_point) != 0 : _PyUnicode_IsXidContinue(code_point) != 0;
}

bool is_printable(char32_t code_point) { return _PyUnicode_IsPrintable(code_point) != 0; }

// A decimal literal of at most 640 digits, the least limit an interpreter may set, is read
// whatever the limit; a longer text reads the calling interpreter's limit as it is now.
constexpr std::size_t kLeastIntegerDigitsLimit = 640;

// The interpreter's own sys.get_int_max_str_digits: a function of C bound to a module named sys
// under that name, which no Python code can make.
bool is_interpreter_digit_limit(PyObject* function) {
  if (!PyCFunction_CheckExact(function)) return false;
  PyObject* module = PyCFunction_GET_SELF(function);
  if (module == nullptr || !PyModule_CheckExact(module)) return false;
  const PyModuleDef* definition = PyModule_GetDef(module);
  const char* name = reinterpret_cast<PyCFunctionObject*>(function)->m_ml->ml_name;
  return definition != nullptr && std::string_view(definition->m_name) == "sys" &&
         std::string_view(name) == "get_int_max_str_digits";
}

}  // namespace

PyResult<python_syntax::HostPython> calling_host(std::string_view text) {
  python_syntax::HostPython host;
  host.reads_identifier_character = reads_identifier_character;
  host.is_printable = is_printable;
  if (text.size() <= kLeastIntegerDigitsLimit) return host;
  PyObject* get_limit = PySys_GetObject("get_int_max_str_digits");  // borrowed
  if (get_limit == nullptr) return host;
  // The hook may be replaced by Python code, which may call here again; the interpreter's own
  // reads the limit in C.
  if (!is_interpreter_digit_limit(get_limit)) {
    if (auto room = room_for_python_code("sys.get_int_max_str_digits()"); !room) {
      return std::unexpected(std::move(room.error()));
    }
  }
  const PyRef limit = PyRef::steal(PyObject_CallNoArgs(get_limit));
  if (!limit) return fail_fetched();
  const Py_ssize_t digits = PyLong_AsSsize_t(limit.get());
  if (digits == -1 && PyErr_Occurred() != nullptr) return fail_fetched();
  if (digits < 0) {
    return fail(ErrorType::value,
                fmt::format("sys.get_int_max_str_digits() returned {}, which is no digit limit", digits));
  }
  host.max_integer_digits = static_cast<std::size_t>(digits);
  return host;
}

}  // namespace bindings
