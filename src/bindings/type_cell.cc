#include "bindings/type_cell.h"

#include <cstring>
#include <vector>

#include "bindings/py_ref.h"

namespace bindings {

const char* short_class_name(const char* full_name) {
  const char* dot = std::strrchr(full_name, '.');
  return dot == nullptr ? full_name : dot + 1;
}

const char* TypeCell::class_name() const { return short_class_name(definition_().name); }

PyResult<PyTypeObject*> TypeCell::get() {
  if (type_ != nullptr) return type_;
  const ClassDefinition& definition = definition_();
  std::vector<PyType_Slot> slots;
  for (PyType_Slot* slot = definition.slots; slot != nullptr && slot->slot != 0; ++slot) slots.push_back(*slot);
  slots.push_back({Py_tp_doc, const_cast<char*>(definition.doc)});
  slots.push_back({0, nullptr});
  PyType_Spec spec{definition.name, definition.basicsize, 0, Py_TPFLAGS_DEFAULT | definition.flags, slots.data()};
  PyRef created;
  if (definition.base != nullptr) {
    PyTypeObject* base = definition.base();
    if (base == nullptr) return fail_fetched();
    created = PyRef::steal(PyType_FromSpecWithBases(&spec, reinterpret_cast<PyObject*>(base)));
  } else {
    created = PyRef::steal(PyType_FromSpec(&spec));
  }
  if (!created) return fail_fetched();
  if (type_ != nullptr) return type_;  // built meanwhile by another thread: keep the first
  // Published before the class attributes are added: variant classes derive from this type.
  type_ = reinterpret_cast<PyTypeObject*>(created.get());
  if (definition.add_class_attributes != nullptr) {
    auto added = definition.add_class_attributes(type_);
    if (!added) {
      type_ = nullptr;
      return std::unexpected(std::move(added.error()));
    }
  }
  // Closed only now: while it was built, C code could still add its variant classes and
  // members. Python code can then neither set nor delete its attributes (`__new__` among them,
  // which could make objects without their record), as with the interpreter's own types.
  type_->tp_flags |= Py_TPFLAGS_IMMUTABLETYPE;
  created.release();
  return type_;
}

PyTypeObject* TypeCell::get_or_fault() {
  auto type = get();
  if (type) return *type;
  std::move(type.error()).raise();
  PyErr_WriteUnraisable(nullptr);
  PyErr_Format(PyExc_SystemError, "failed to create type object for `%s`", class_name());
  return nullptr;
}

}  // namespace bindings
