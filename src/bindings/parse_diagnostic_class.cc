/*
 * Wraps a `ParseDiagnostic` record in a Python class and carries it through pickle and back. The
 * getters, `repr` and `reduce` first fetch the record held by the object. `reduce` packs the
 * fields in the order of `kTextFields` and then `kPositionFields`, and
 * `parse_diagnostic_from_fields` reads them back through the same two arrays, so a change of order
 * there changes what existing pickles mean. Rebuilt objects are made by `parse_diagnostic_to_py`,
 * which gets the class from `cell`.
 */
#include "bindings/parse_diagnostic_class.h"

#include <fmt/format.h>

#include <array>

#include "bindings/classes.h"
#include "bindings/entry.h"
#include "bindings/immutable_copy.h"
#include "bindings/pickling.h"
#include "bindings/record_object.h"
#include "unicode/debug_escape.h"

namespace bindings {
namespace {

using template_grammar::ParseDiagnostic;
using Position = std::optional<std::uint64_t> ParseDiagnostic::*;

// The getters' record; nullptr with the error raised when the object holds none.
const ParseDiagnostic* diagnostic_of(PyObject* self) {
  // On failure the error becomes the interpreter's current exception here, so a getter only has to
  // pass on the null.
  auto record = record_of<ParseDiagnostic>(self);
  if (record) return *record;
  std::move(record.error()).raise();
  return nullptr;
}

// `field` is the address of a member pointer, not of the text: it is read back as that pointer and
// then applied to the record. The cast checks nothing, so a caller must pass the address of a
// `std::string` member pointer.
PyObject* text_getter(PyObject* self, void* field) {
  const ParseDiagnostic* diagnostic = diagnostic_of(self);
  if (diagnostic == nullptr) return nullptr;
  const std::string& text = diagnostic->*(*static_cast<std::string ParseDiagnostic::**>(field));
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

PyObject* position_getter(PyObject* self, void* field) {
  const ParseDiagnostic* diagnostic = diagnostic_of(self);
  if (diagnostic == nullptr) return nullptr;
  const auto& position = diagnostic->*(*static_cast<Position*>(field));
  // Only an absent position gives None; a stored 0 is returned as the int 0.
  if (!position) Py_RETURN_NONE;
  return PyLong_FromUnsignedLongLong(*position);
}

std::string position_debug(const std::optional<std::uint64_t>& position) {
  return position ? fmt::format("Some({})", *position) : "None";
}

// The message is left out of the text. A start_index of 5 is shown as `start_index=Some(5)` and an
// absent one as `start_index=None`.
PyObject* repr(PyObject* self) {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto record = record_of<ParseDiagnostic>(self);
    if (!record) return std::unexpected(std::move(record.error()));
    const ParseDiagnostic& d = **record;
    const std::string text = fmt::format(
        "ParseDiagnostic(code={}, start_index={}, end_index={}, start_line={}, start_column={}, end_line={}, "
        "end_column={})",
        unicode::debug_quoted(d.code), position_debug(d.start_index), position_debug(d.end_index),
        position_debug(d.start_line), position_debug(d.start_column), position_debug(d.end_line),
        position_debug(d.end_column));
    PyRef result = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
    if (!result) return fail_fetched();
    return result;
  });
}

// A pointer to member cannot be converted to `void*`, so each getter entry carries the address of
// one of these variables. They need static storage because the getter table keeps those addresses.
std::string ParseDiagnostic::* code_field = &ParseDiagnostic::code;
std::string ParseDiagnostic::* message_field = &ParseDiagnostic::message;
Position start_index_field = &ParseDiagnostic::start_index;
Position end_index_field = &ParseDiagnostic::end_index;
Position start_line_field = &ParseDiagnostic::start_line;
Position start_column_field = &ParseDiagnostic::start_column;
Position end_line_field = &ParseDiagnostic::end_line;
Position end_column_field = &ParseDiagnostic::end_column;

PyGetSetDef getters[] = {
    {"code", text_getter, nullptr, "Stable identifier for the broad failure category.", &code_field},
    {"message", text_getter, nullptr, "The same rendered text carried by the Python exception.", &message_field},
    {"start_index", position_getter, nullptr, "Inclusive UTF-8 byte offset, when the parser has a source position.",
     &start_index_field},
    {"end_index", position_getter, nullptr, "Exclusive UTF-8 byte offset, when the parser has a source position.",
     &end_index_field},
    {"start_line", position_getter, nullptr, "1-based start line, when the parser has a source position.",
     &start_line_field},
    {"start_column", position_getter, nullptr, "1-based start column, when the parser has a source position.",
     &start_column_field},
    {"end_line", position_getter, nullptr, "1-based end line, when the parser has a source position.",
     &end_line_field},
    {"end_column", position_getter, nullptr, "1-based end column, when the parser has a source position.",
     &end_column_field},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The fields in declared order, as the unpickler takes them.
constexpr std::array<std::string ParseDiagnostic::*, 2> kTextFields = {&ParseDiagnostic::code, &ParseDiagnostic::message};
constexpr std::array<Position, 6> kPositionFields = {
    &ParseDiagnostic::start_index, &ParseDiagnostic::end_index, &ParseDiagnostic::start_line,
    &ParseDiagnostic::start_column, &ParseDiagnostic::end_line, &ParseDiagnostic::end_column};
// 2 texts and 6 positions make 8: the length of the pickled tuple and the only length the
// unpickler accepts.
constexpr std::size_t kFieldCount = kTextFields.size() + kPositionFields.size();

// Reads the fields through the getters, so the pickled values are the ones Python code sees. If a
// getter fails, the tuple is released with its remaining slots still null, which a tuple's
// deallocation allows.
PyObject* reduce(PyObject* self, PyObject*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    PyRef fields = PyRef::steal(PyTuple_New(kFieldCount));
    if (!fields) return fail_fetched();
    Py_ssize_t index = 0;
    // `member` has to be a copy: the arrays are constant, and the address of a constant element
    // would not convert to the getter's `void*`.
    for (auto member : kTextFields) {
      PyObject* text = text_getter(self, &member);
      if (text == nullptr) return fail_fetched();
      // The tuple takes over the getter's new reference, so it must not be released here as well.
      PyTuple_SET_ITEM(fields.get(), index++, text);
    }
    for (auto member : kPositionFields) {
      PyObject* position = position_getter(self, &member);
      if (position == nullptr) return fail_fetched();
      PyTuple_SET_ITEM(fields.get(), index++, position);
    }
    return reduce_through(Unpickler::parse_diagnostic, std::move(fields));
  });
}

PyMethodDef methods[] = {
    {"__reduce__", &reduce, METH_NOARGS, "__reduce__($self, /)\n--\n\nReturn how pickle rebuilds the diagnostic."},
    kCopyImmutableMethod,
    kDeepCopyImmutableMethod,
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<ParseDiagnostic>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr)},
    {Py_tp_methods, methods},
    {Py_tp_getset, getters},
    {0, nullptr},
};

// The flag keeps Python code from making an object by calling the class, which is why pickling
// needs a rebuilding function.
const ClassDefinition& definition() {
  static const ClassDefinition value{
      "builtins.ParseDiagnostic",
      "Machine-readable details for one template parse failure.\n\n"
      "Indices are half-open UTF-8 byte offsets in the complete template source. A position\n"
      "error of the grammar runtime has an empty range. Line and column values are 1-based,\n"
      "as in the grammar runtime's own rendered messages.",
      static_cast<int>(sizeof(RecordObject<ParseDiagnostic>)),
      Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return value;
}

TypeCell cell{&definition};

}  // namespace

TypeCell& parse_diagnostic_cell() { return cell; }

// The count is checked first because the loops index `fields` without a bounds check. A field of
// the wrong type ends the rebuild with its own error before any object is made.
PyResult<PyRef> parse_diagnostic_from_fields(std::span<PyObject* const> fields) {
  if (fields.size() != kFieldCount) {
    return fail(ErrorType::type, fmt::format("a ParseDiagnostic has {} fields, not {}", kFieldCount, fields.size()));
  }
  ParseDiagnostic record;
  // One index runs through both loops: the texts are at 0 and 1, the positions at 2 to 7.
  std::size_t index = 0;
  for (auto member : kTextFields) {
    auto text = argument("fields", to_text(fields[index++]));
    if (!text) return std::unexpected(std::move(text.error()));
    record.*member = std::string(*text);
  }
  for (auto member : kPositionFields) {
    PyObject* field = fields[index++];
    // None is skipped, which leaves the position as the new record has it.
    if (field == Py_None) continue;
    auto position = argument("fields", to_u64(field));
    if (!position) return std::unexpected(std::move(position.error()));
    record.*member = *position;
  }
  return parse_diagnostic_to_py(std::move(record));
}

// The class is fetched before the record is moved, so a failure to get it leaves `record`
// untouched.
PyResult<PyRef> parse_diagnostic_to_py(ParseDiagnostic&& record) {
  PyTypeObject* type = cell.get_or_fault();
  if (type == nullptr) return fail_fetched();
  return new_record_object(type, std::move(record));
}

}  // namespace bindings
