// Template and StaticNamedSlot.
#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using template_tree::StaticNamedSlot;
using template_tree::Template;

// construct_template picks its arguments by position in this table: 0 elements, 1 comments, 2
// used_variables, 3 slots. Reordering the table means changing those indexes too.
constexpr Parameter kTemplateParameters[] = {{"elements"}, {"comments"}, {"used_variables"}, {"slots"}};
constexpr Signature kTemplateSignature{"Template.__new__", kTemplateParameters};

// `comments` and `slots` accept None for an empty list.
template <class T>
PyResult<std::vector<T>> read_list_or_none(const char* name, PyObject* object) {
  // None reads as an empty optional, while a list must convert item by item. A failure of either
  // kind carries the parameter name.
  auto list = argument(name, FromPython<std::optional<std::vector<T>>>::read(object));
  if (!list) return std::unexpected(std::move(list.error()));
  // Calling value_or on an rvalue moves the vector out rather than copying it. None and `[]` both
  // end up as an empty vector, so the finished Template cannot tell which one was passed.
  return std::move(*list).value_or(std::vector<T>());
}

// Converts the four arguments in declared order and stops at the first failure: if both `comments`
// and `slots` are wrong, the error is about `comments`. The Template is built once all four have
// converted, so a half-filled one never reaches Python.
PyResult<PyRef> construct_template(PyTypeObject* type, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // The 4 has to equal the number of entries in kTemplateParameters.
  auto bound = bind<4>(kTemplateSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto elements = argument("elements", FromPython<std::vector<template_tree::TemplateElement>>::read((*bound)[0]));
  if (!elements) return std::unexpected(std::move(elements.error()));
  auto comments = read_list_or_none<template_tree::Comment>("comments", (*bound)[1]);
  if (!comments) return std::unexpected(std::move(comments.error()));
  auto used_variables = argument("used_variables", FromPython<std::vector<template_tree::Token>>::read((*bound)[2]));
  if (!used_variables) return std::unexpected(std::move(used_variables.error()));
  auto slots = read_list_or_none<StaticNamedSlot>("slots", (*bound)[3]);
  if (!slots) return std::unexpected(std::move(slots.error()));
  return new_record_object(
      type, Template(std::move(*elements), std::move(*comments), std::move(*used_variables), std::move(*slots)));
}

// Python calls tp_new with a tuple and a dict; call_with_vector hands them to construct_template
// as an argument vector with keyword names. guarded_call turns the PyResult into the plain pointer
// that the slot must return.
PyObject* new_template(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded_call([&] { return call_with_vector(args, kwargs, &construct_template, type); });
}

// The comments are not shown.
std::string template_repr(const Template& record) {
  // Built field by field, not with record_repr as slot_repr does, because one field is left out.
  return ReprWriter("Template")
      .field("elements", record.elements)
      .field("used_variables", record.used_variables)
      .field("slots", record.slots)
      .finish();
}

// `comments` stays readable from Python although the repr omits it.
PyGetSetDef template_getters[] = {
    {"elements", get_field<&Template::elements>, nullptr, "The elements in the template", nullptr},
    {"comments", get_field<&Template::comments>, nullptr, "All comments found in the template at any nesting level.",
     nullptr},
    {"used_variables", get_field<&Template::used_variables>, nullptr,
     "Context variables that this Template needs (used variables from all tags and expressions)", nullptr},
    {"slots", get_field<&Template::slots>, nullptr,
     "All slots defined by `<n-slot>` tags (with static names) found in the template (at any nesting level)", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Template holds the whole nested tree and uses dealloc_large_record_object, unlike
// StaticNamedSlot below. Since it defines a comparison but no Py_tp_hash, CPython makes its
// instances unhashable: they cannot be dict keys or set members.
PyType_Slot template_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_template)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_large_record_object<Template>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<Template, template_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<Template>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, template_getters},
    {0, nullptr},
};

const ClassDefinition& template_definition() {
  static const ClassDefinition definition{
      "builtins.Template",
      "Template(elements, comments, used_variables, slots)\n--\n\nRepresents a complete parsed template",
      record_object_size<Template>, 0, template_slots};
  return definition;
}

constexpr Parameter kSlotParameters[] = {{"token"}, {"required"}};
constexpr Signature kSlotSignature{"StaticNamedSlot.__new__", kSlotParameters};

std::string slot_repr(const StaticNamedSlot& slot) { return record_repr("StaticNamedSlot", slot); }

// `required` has three states, so test for None on its own. For a slot with `n-bind` and no
// `required` attribute the value is None, and a plain `if not slot.required` would treat it like a
// slot known to be optional.
PyGetSetDef slot_getters[] = {
    {"token", get_field<&StaticNamedSlot::token>, nullptr,
     "Token containing the slot name (from the `name` attribute's inner value)", nullptr},
    {"required", get_field<&StaticNamedSlot::required>, nullptr,
     "Whether this slot is required\n"
     "- `None`: unknown (no explicit `required` attribute, but has `n-bind` or `n-required`)\n"
     "- `Some(true)`: required (has `required` attribute)\n"
     "- `Some(false)`: not required (no `required` attribute, nor `n-bind`, nor `n-required`)",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The member pointers given to new_record follow the order of kSlotParameters; swapping them in
// one place alone would pair the argument named `token` with the wrong field.
PyType_Slot slot_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(
                    &new_record<StaticNamedSlot, kSlotSignature, &StaticNamedSlot::token, &StaticNamedSlot::required>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<StaticNamedSlot>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<StaticNamedSlot, slot_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<StaticNamedSlot>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, slot_getters},
    {0, nullptr},
};

const ClassDefinition& slot_definition() {
  static const ClassDefinition definition{
      "builtins.StaticNamedSlot",
      "StaticNamedSlot(token, required)\n--\n\n"
      "Represents a slot WITH KNOWN NAME, defined by a `<n-slot>` tag\n\n"
      "At runtime, this will be used to validate whether the slots defined in the template\n"
      "match the slots defined on the component.\n\n"
      "For example, a Python component `Table` declares the slots `foo` and `bar`:\n\n"
      "    class Table(Component):\n"
      "        class Slots:\n"
      "            foo: Slot\n"
      "            bar: Slot\n\n"
      "while its template defines the slots \"foo\" and \"fee\":\n\n"
      "    <n-table>\n"
      "        <n-slot name=\"foo\" />\n"
      "        <n-slot name=\"fee\" />\n"
      "    </n-table>\n\n"
      "Then we can report that the component declared \"bar\", but \"bar\" is missing and there is\n"
      "\"fee\" instead.",
      record_object_size<StaticNamedSlot>, 0, slot_slots};
  return definition;
}

// Each cell takes a function pointer, not a built definition, so constructing the cells at load
// time does not depend on the definitions being ready.
TypeCell template_storage{&template_definition};
TypeCell slot_storage{&slot_definition};

}  // namespace

TypeCell& template_cell() { return template_storage; }
TypeCell& static_named_slot_cell() { return slot_storage; }

// Takes over the record: its vectors move into the new Python object, and the caller should not
// read it afterwards.
PyResult<PyRef> template_to_python(template_tree::Template&& record) { return new_object(template_storage, std::move(record)); }

// For a record that lives inside another object. It is passed by const reference together with its
// owner, so nothing is moved out of the tree.
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::Template& record) {
  return new_shared_object(template_storage, owner, record);
}

}  // namespace bindings
