#pragma once
#include "bindings/py_error.h"

namespace bindings {

// Everything needed to build one Python class of the system. Classes are heap types named
// "builtins.<name>"; `doc` starts with the text signature when the class has a constructor.
struct ClassDefinition {
  const char* name;  // full type name, "builtins.Token"
  const char* doc;
  int basicsize;
  // Py_TPFLAGS_DEFAULT is added, and IMMUTABLETYPE once the class attributes are in; BASETYPE
  // only for subclassable classes.
  unsigned int flags;
  PyType_Slot* slots;  // terminated by {0, nullptr}; without Py_tp_doc
  PyTypeObject* (*base)() = nullptr;  // the enumeration class of a variant class
  // Runs once after the type exists, before it is closed (variant classes, __match_args__,
  // members).
  PyResult<void> (*add_class_attributes)(PyTypeObject*) = nullptr;
};

// The once-per-process type object of one class. Filled with the interpreter lock held:
// the type is built, then stored only if the cell is still empty.
class TypeCell {
 public:
  explicit constexpr TypeCell(const ClassDefinition& (*definition)()) : definition_(definition) {}
  // A borrowed reference valid for the life of the process, or the error of building it.
  PyResult<PyTypeObject*> get();
  // For callers that cannot report a failure as their own error: a type that cannot be built
  // is an internal fault, reported through the unraisable hook and raised as SystemError.
  PyTypeObject* get_or_fault();
  const char* class_name() const;

 private:
  const ClassDefinition& (*definition_)();
  PyTypeObject* type_ = nullptr;
};

// The class name without the "builtins." prefix.
const char* short_class_name(const char* full_name);

}  // namespace bindings
