/*
 * Creates the two ValueError subclasses on first request and carries their instances through
 * pickling. Each type stays in a static cell, and its __reduce__ gives the qualified name and
 * args, plus the instance's __dict__ as state. On the way back, exception_from_state matches that
 * name against the same constants and calls the type with the args. Changing a constant therefore
 * also makes existing pickles unreadable.
 */
#include "bindings/exception_types.h"

#include <fmt/format.h>

#include <string_view>

#include "bindings/arguments.h"
#include "bindings/entry.h"
#include "bindings/exception_call.h"
#include "bindings/pickling.h"
#include "bindings/python_code_room.h"

namespace bindings {
namespace {

constexpr const char* kTemplateFormatErrorName = "nelvo_core.template_formatter.TemplateFormatError";
constexpr const char* kI18nCompileErrorName = "nelvo_core.i18n.I18nCompileError";

// Null until the type is first asked for, then an owned reference. Types are compared with these
// by identity.
PyObject* template_format_error_cell = nullptr;
PyObject* i18n_compile_error_cell = nullptr;

// An exception of the system pickles as its qualified name and args, with its attributes as
// its state; a subclass of one, whose class pickle can find by name, as any exception does.
PyObject* reduce_exception(PyObject* self, PyObject*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(self));
    // Only an exact match takes the path below. A subclass instance reduced by name there would
    // come back as its base class.
    if (type != template_format_error_cell && type != i18n_compile_error_cell) {
      // Called on BaseException with self as the argument, because a lookup on self would find
      // this same method again and recurse.
      PyRef reduced = PyRef::steal(PyObject_CallMethod(PyExc_BaseException, "__reduce__", "O", self));
      if (!reduced) return fail_fetched();
      return reduced;
    }
    // Reading the attributes runs Python code only where the class was patched to.
    if (getting_runs_python_code(self, "args") || getting_runs_python_code(self, "__dict__")) {
      auto room = room_for_python_code("__getattribute__()", self);
      if (!room) return std::unexpected(std::move(room.error()));
    }
    const char* name = type == template_format_error_cell ? kTemplateFormatErrorName : kI18nCompileErrorName;
    // "N" hands the new args reference to the tuple. If reading args failed, the null makes
    // Py_BuildValue fail too and the lookup's error stays set. The result looks like
    // ("nelvo_core.i18n.I18nCompileError", ("message",)).
    PyRef arguments = PyRef::steal(Py_BuildValue("(sN)", name, PyObject_GetAttrString(self, "args")));
    if (!arguments) return fail_fetched();
    PyRef state = PyRef::steal(PyObject_GetAttrString(self, "__dict__"));
    if (!state) return fail_fetched();
    return reduce_through(Unpickler::exception, std::move(arguments), std::move(state));
  });
}

// The method descriptor points at this definition rather than copying it, so it must outlive both
// types.
PyMethodDef reduce_definition = {"__reduce__", &reduce_exception, METH_NOARGS,
                                 "__reduce__($self, /)\n--\n\nReturn how pickle rebuilds the exception."};

// Cells are filled with the interpreter lock held and never emptied: check, build, store.
PyResult<PyObject*> exception_type_from_cell(PyObject*& cell, const char* qualified_name) {
  if (cell != nullptr) return cell;
  // The text before the last dot becomes __module__ and the rest the class name, here
  // "nelvo_core.i18n" and "I18nCompileError".
  PyObject* type = PyErr_NewExceptionWithDoc(qualified_name, nullptr, PyExc_ValueError, nullptr);
  if (type == nullptr) {
    PyErr_Clear();
    return fail(ErrorType::system, "Failed to initialize new exception type.");
  }
  PyRef reduce = PyRef::steal(PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type), &reduce_definition));
  if (!reduce || PyObject_SetAttrString(type, "__reduce__", reduce.get()) < 0) {
    Py_DECREF(type);
    return fail_fetched();
  }
  // Building the type may let other code run and fill the cell first. The stored type wins and
  // this one is dropped, since two types of one name would break the identity checks.
  if (cell != nullptr) {
    Py_DECREF(type);
    return cell;
  }
  cell = type;
  return cell;
}

}  // namespace

PyResult<PyObject*> template_format_error_type() {
  return exception_type_from_cell(template_format_error_cell, kTemplateFormatErrorName);
}

PyResult<PyObject*> i18n_compile_error_type() {
  return exception_type_from_cell(i18n_compile_error_cell, kI18nCompileErrorName);
}

PyResult<PyRef> exception_from_state(std::span<PyObject* const> state) {
  if (state.size() != 2) return fail(ErrorType::type, "an exception is rebuilt from its qualified name and args");
  auto name = argument("name", to_text(state[0]));
  if (!name) return std::unexpected(std::move(name.error()));
  const bool template_format = *name == kTemplateFormatErrorName;
  if (!template_format && *name != kI18nCompileErrorName) {
    return fail(ErrorType::value, fmt::format("not an exception of nelvo_core: '{}'", *name));
  }
  // A process that only unpickles may get here before the type exists, so it is asked for through
  // the accessor, which creates it.
  auto type = template_format ? template_format_error_type() : i18n_compile_error_type();
  if (!type) return std::unexpected(std::move(type.error()));
  // PyObject_Call takes positional arguments only as a tuple, so a list is refused here.
  if (!PyTuple_Check(state[1])) return std::unexpected(cast_error(state[1], "tuple").with_argument_name("args"));
  return call_exception_class(*type, state[1]);
}

}  // namespace bindings
