#pragma once
// The slots that record classes share: constructors that bind and convert their arguments
// field by field, getters that return new objects, structural comparison and reprs built from
// the debug form.
#include <fmt/format.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bindings/entry.h"
#include "bindings/python_code_room.h"
#include "bindings/template_parser/field_conversions.h"
#include "template_tree/debug_form.h"
#include "template_tree/record_fields.h"

namespace bindings {

template <class>
struct MemberOf;
template <class Record, class Field>
struct MemberOf<Field Record::*> {
  using record = Record;
  using field = Field;
};

// Reads the bound arguments into a record, one field per parameter in declared order. An
// omitted (optional) parameter leaves the record's default; the first failure stops.
template <class Record, auto... Members>
PyResult<Record> read_record(std::span<const Parameter> parameters, std::span<PyObject* const> bound) {
  Record record{};
  std::optional<PyError> failure;
  std::size_t index = 0;
  auto read_one = [&]<auto Member>() {
    const std::size_t position = index++;
    if (failure || bound[position] == nullptr) return;
    using Field = typename MemberOf<decltype(Member)>::field;
    auto value = argument(parameters[position].name, FromPython<Field>::read(bound[position]));
    if (value) {
      record.*Member = std::move(*value);
    } else {
      failure.emplace(std::move(value.error()));
    }
  };
  (read_one.template operator()<Members>(), ...);
  if (failure) return std::unexpected(std::move(*failure));
  return record;
}

// tp_new of a class whose parameters are the fields of `Record`, in declared order; the new
// object holds `Stored{record}` (the record itself, or the enumeration holding a variant).
template <class Stored, class Record, const Signature& signature, auto... Members>
PyObject* new_record_as(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded_call([&] {
    return call_with_vector(
        args, kwargs,
        [](PyTypeObject* called, PyObject* const* vector, Py_ssize_t nargs, PyObject* kwnames) -> PyResult<PyRef> {
          auto bound = bind<sizeof...(Members)>(signature, vector, nargs, kwnames);
          if (!bound) return std::unexpected(std::move(bound.error()));
          auto record = read_record<Record, Members...>(signature.parameters, bound->objects());
          if (!record) return std::unexpected(std::move(record.error()));
          return new_record_object(called, Stored{std::move(*record)});
        },
        type);
  });
}

template <class Record, const Signature& signature, auto... Members>
PyObject* new_record(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return new_record_as<Record, Record, signature, Members...>(type, args, kwargs);
}

// Getter of one field of a record class: a new Python value around the field, which it shares
// with `self`.
template <auto Member>
PyObject* get_field(PyObject* self, void*) noexcept {
  using Record = typename MemberOf<decltype(Member)>::record;
  return guarded_call([&]() -> PyResult<PyRef> {
    auto borrowed = borrow_shared<Record>(self, PythonClass<Record>::cell());
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    return shared_to_python(borrowed->shared(), (**borrowed).*Member);
  });
}

// Sets `__match_args__` on a class.
template <std::size_t N>
PyResult<void> set_match_args(PyTypeObject* type, const std::array<const char*, N>& names) {
  PyRef tuple = PyRef::steal(PyTuple_New(N));
  if (!tuple) return fail_fetched();
  for (std::size_t i = 0; i < N; ++i) {
    PyObject* name = PyUnicode_FromString(names[i]);
    if (name == nullptr) return fail_fetched();
    PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), name);
  }
  if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), "__match_args__", tuple.get()) < 0) {
    return fail_fetched();
  }
  return {};
}

// Structural == between two objects of the class; anything else is left to the interpreter.
// != negates the interpreter's ==; orderings are not implemented.
template <class Record>
PyObject* compare_records(PyObject* self, PyObject* other, int op) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    PyTypeObject* type = PythonClass<Record>::cell().get_or_fault();
    if (type == nullptr) return fail_fetched();
    if (op == Py_NE) {
      // A class other than this one (a subclass, or another class made at run time) may answer ==
      // with Python code; this class and the interpreter's types answer in C.
      const auto answers_in_c = [&](PyObject* object) {
        return Py_TYPE(object) == type || !class_runs_python_code(object);
      };
      if (!answers_in_c(self) || !answers_in_c(other)) {
        PyObject* python = answers_in_c(other) ? self : other;
        auto room = room_for_python_code("__eq__()", python);
        if (!room) return std::unexpected(std::move(room.error()));
      }
      PyRef equal = PyRef::steal(PyObject_RichCompare(self, other, Py_EQ));
      if (!equal) return fail_fetched();
      const int truth = PyObject_IsTrue(equal.get());
      if (truth < 0) return fail_fetched();
      return PyRef::borrow(truth ? Py_False : Py_True);
    }
    if (op != Py_EQ || !PyObject_TypeCheck(self, type) || !PyObject_TypeCheck(other, type)) {
      return PyRef::borrow(Py_NotImplemented);
    }
    auto left = borrow_shared<Record>(self, PythonClass<Record>::cell());
    if (!left) return std::unexpected(std::move(left.error()));
    auto right = borrow_shared<Record>(other, PythonClass<Record>::cell());
    if (!right) return std::unexpected(std::move(right.error()));
    return PyRef::borrow(**left == **right ? Py_True : Py_False);
  });
}

// Writes `Name(field=<debug form>, ...)`.
class ReprWriter {
 public:
  explicit ReprWriter(std::string_view name) {
    text_ = name;
    text_ += '(';
  }
  template <class T>
  ReprWriter& field(std::string_view name, const T& value) {
    if (!first_) text_ += ", ";
    first_ = false;
    text_ += name;
    text_ += '=';
    template_tree::append_debug_form(text_, value);
    return *this;
  }
  std::string finish() {
    text_ += ')';
    return std::move(text_);
  }

 private:
  std::string text_;
  bool first_ = true;
};

// `Name(field=<debug form>, ...)` with every field of a leaf record of the tree.
template <class Record>
std::string record_repr(std::string_view name, const Record& record) {
  ReprWriter writer(name);
  template_tree::visit_fields(
      record, [&writer](std::string_view field, const auto& value) { writer.field(field, value); });
  return writer.finish();
}

// tp_repr of a record class from a function of its record.
template <class Record, std::string (*Repr)(const Record&)>
PyObject* repr_record(PyObject* self) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto borrowed = borrow_shared<Record>(self, PythonClass<Record>::cell());
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    return to_python(Repr(**borrowed));
  });
}

template <class Record>
constexpr int record_object_size = static_cast<int>(sizeof(RecordObject<Record>));

}  // namespace bindings
