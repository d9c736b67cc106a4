// HtmlAttrKind, HtmlAttr, FillDataPattern and FillDataField: the attribute records.
#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using template_tree::FillDataField;
using template_tree::FillDataPattern;
using template_tree::HtmlAttr;
using template_tree::HtmlAttrKind;

// The enumerator's number is the index into the name table, so the table must list the names in
// enumerator order; the enumerator with value 0 prints as `HtmlAttrKind::` followed by the first
// name.
std::string kind_repr(const HtmlAttrKind& kind) {
  return fmt::format("HtmlAttrKind::{}", template_tree::kHtmlAttrKindNames[static_cast<std::size_t>(kind)]);
}

// Serves `int(kind)` with the enumerator's own number, the same number that indexes the name
// table. CPython calls this slot through a C function pointer, so the body runs inside
// `guarded_call` and the function is noexcept: errors travel as PyResult values and no C++
// exception may leave it.
PyObject* kind_to_int(PyObject* self) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto kind = borrow_shared<HtmlAttrKind>(self, html_attr_kind_cell());
    if (!kind) return std::unexpected(std::move(kind.error()));
    return to_python(static_cast<std::uint64_t>(**kind));
  });
}

// The members are made once, with the class.
PyResult<void> add_kind_members(PyTypeObject* type) {
  // The loop takes its range from the name table, not from the enum. Index 0 becomes the
  // enumerator with value 0 under the first name, index 1 the next, and so on, so an enumerator
  // without a name gets no class attribute, and a gap in the enum's numbers would shift the names
  // after it.
  for (std::size_t value = 0; value < template_tree::kHtmlAttrKindNames.size(); ++value) {
    auto member = new_record_object(type, static_cast<HtmlAttrKind>(value));
    if (!member) return std::unexpected(std::move(member.error()));
    // A std::string copy supplies the terminating NUL that PyObject_SetAttrString needs.
    const std::string name(template_tree::kHtmlAttrKindNames[value]);
    // Setting the attribute takes a reference of its own, so `member` can drop its reference at
    // the end of each round.
    if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), name.c_str(), member->get()) < 0) {
      return fail_fetched();
    }
  }
  return {};
}

// There is no Py_tp_new entry here, in keeping with the flag in the definition below that forbids
// calling the class. The record type named in each handler must be the one whose size the
// definition gives, since the handlers read the object's memory as that type.
PyType_Slot kind_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<HtmlAttrKind>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<HtmlAttrKind, kind_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<HtmlAttrKind>)},
    {Py_nb_int, reinterpret_cast<void*>(&kind_to_int)},
    {Py_tp_methods, immutable_copy_methods},
    {0, nullptr},
};

// Python code cannot create a kind by calling the class; it uses the members that
// `add_kind_members` sets as class attributes. Converting a kind from C++ still makes a new object
// each time, so `attr.kind` is not the same object as the class member and has to be compared with
// `==`, not `is`.
const ClassDefinition& kind_definition() {
  static const ClassDefinition definition{"builtins.HtmlAttrKind",
                                          "The kind of HTML attribute, determining how it should be processed",
                                          record_object_size<HtmlAttrKind>,
                                          Py_TPFLAGS_DISALLOW_INSTANTIATION,
                                          kind_slots,
                                          nullptr,
                                          &add_kind_members};
  return definition;
}

// Both names are required. The order here is the positional order of the constructor and matches
// the member pointers given to `new_record` in `field_slots`.
constexpr Parameter kFieldParameters[] = {{"source"}, {"target"}};
constexpr Signature kFieldSignature{"FillDataField.__new__", kFieldParameters};

std::string field_repr(const FillDataField& field) { return record_repr("FillDataField", field); }

// The null after each getter is the setter, which makes the attribute read-only: assigning to it
// from Python raises AttributeError. The entry made up of nulls ends the table for CPython.
PyGetSetDef field_getters[] = {
    {"source", get_field<&FillDataField::source>, nullptr, "Slot-data key read by this field.", nullptr},
    {"target", get_field<&FillDataField::target>, nullptr, "Template variable introduced for the field value.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The constructor is generated from the signature and the member list, so a new field needs an
// entry in the parameter table, a member pointer here at the same position, a getter and a place
// in the docstring's signature.
PyType_Slot field_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(
                    &new_record<FillDataField, kFieldSignature, &FillDataField::source, &FillDataField::target>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<FillDataField>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<FillDataField, field_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<FillDataField>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, field_getters},
    {0, nullptr},
};

const ClassDefinition& field_definition() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // reference returned stays valid for whoever keeps it.
  static const ClassDefinition definition{
      "builtins.FillDataField",
      "FillDataField(source, target)\n--\n\n"
      "One source-to-target field in a `<n-fill data=\"{ ... }\">` binding.",
      record_object_size<FillDataField>, 0, field_slots};
  return definition;
}

// All four are required, even `whole` and `rest`, so a caller building a pattern by hand names the
// absent parts openly. For `data="data"` that means a `whole` name together with an empty
// `fields`.
constexpr Parameter kPatternParameters[] = {{"token"}, {"whole"}, {"fields"}, {"rest"}};
constexpr Signature kPatternSignature{"FillDataPattern.__new__", kPatternParameters};

std::string pattern_repr(const FillDataPattern& pattern) { return record_repr("FillDataPattern", pattern); }

// Reading `fields` builds a new list each time, with objects that share the pattern's own storage.
// Appending to that list from Python therefore leaves the pattern unchanged.
PyGetSetDef pattern_getters[] = {
    {"token", get_field<&FillDataPattern::token>, nullptr, "Token containing the complete binding expression.",
     nullptr},
    {"whole", get_field<&FillDataPattern::whole>, nullptr,
     "Variable receiving the whole slot-data record, for `data=\"data\"`.", nullptr},
    {"fields", get_field<&FillDataPattern::fields>, nullptr, "Selected fields, empty for a whole-record binding.",
     nullptr},
    {"rest", get_field<&FillDataPattern::rest>, nullptr,
     "Variable receiving unselected fields after `**`, when present.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The four member pointers follow the order of `kPatternParameters`: token, whole, fields, rest.
PyType_Slot pattern_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_record<FillDataPattern, kPatternSignature, &FillDataPattern::token,
                                                    &FillDataPattern::whole, &FillDataPattern::fields,
                                                    &FillDataPattern::rest>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<FillDataPattern>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<FillDataPattern, pattern_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<FillDataPattern>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, pattern_getters},
    {0, nullptr},
};

const ClassDefinition& pattern_definition() {
  static const ClassDefinition definition{"builtins.FillDataPattern",
                                          "FillDataPattern(token, whole, fields, rest)\n--\n\n"
                                          "Parsed binding form for a `<n-fill>` `data` attribute.",
                                          record_object_size<FillDataPattern>, 0, pattern_slots};
  return definition;
}

// Only `fill_data_pattern` may be left out, which the `false` says and the docstring shows as
// `=None`. `value` and `inner_value` have no default, so a boolean attribute such as `disabled` is
// built by passing None for both.
constexpr Parameter kAttrParameters[] = {
    {"token"},          {"key"},      {"value"},    {"inner_value"},
    {"quote_char"},     {"kind"},     {"comments"}, {"used_variables"},
    {"fill_data_pattern", false},
};
constexpr Signature kAttrSignature{"HtmlAttr.__new__", kAttrParameters};

std::string attr_repr(const HtmlAttr& attr) { return record_repr("HtmlAttr", attr); }

// As in the other tables, no entry has a setter. The records behind `token`, `kind` and
// `fill_data_pattern` are handed out as new Python objects that share this attribute's storage and
// keep it alive, so a read does not copy them.
PyGetSetDef attr_getters[] = {
    {"token", get_field<&HtmlAttr::token>, nullptr, "Token containing the entire attribute span", nullptr},
    {"key", get_field<&HtmlAttr::key>, nullptr, "The attribute key/name", nullptr},
    {"value", get_field<&HtmlAttr::value>, nullptr, "The attribute value with quotes (None for boolean attributes)",
     nullptr},
    {"inner_value", get_field<&HtmlAttr::inner_value>, nullptr,
     "The attribute value without quotes (None for boolean attributes)", nullptr},
    {"quote_char", get_field<&HtmlAttr::quote_char>, nullptr,
     "Whether the value is quoted, e.g. `key=\"value\"` or `key='value'`", nullptr},
    {"kind", get_field<&HtmlAttr::kind>, nullptr, "The kind of attribute, determining how it should be processed",
     nullptr},
    {"comments", get_field<&HtmlAttr::comments>, nullptr, "All comments found in the attribute", nullptr},
    {"used_variables", get_field<&HtmlAttr::used_variables>, nullptr, "All variables used in the attribute", nullptr},
    {"fill_data_pattern", get_field<&HtmlAttr::fill_data_pattern>, nullptr,
     "Parsed binding for a direct `<n-fill data=\"...\">` attribute.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The nine member pointers must stay in the order of `kAttrParameters`. Neighbours such as `value`
// and `inner_value` are easy to swap by mistake, and the error would show only in the data.
PyType_Slot attr_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_record<HtmlAttr, kAttrSignature, &HtmlAttr::token, &HtmlAttr::key,
                                                    &HtmlAttr::value, &HtmlAttr::inner_value, &HtmlAttr::quote_char,
                                                    &HtmlAttr::kind, &HtmlAttr::comments, &HtmlAttr::used_variables,
                                                    &HtmlAttr::fill_data_pattern>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<HtmlAttr>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<HtmlAttr, attr_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<HtmlAttr>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, attr_getters},
    {0, nullptr},
};

const ClassDefinition& attr_definition() {
  static const ClassDefinition definition{
      "builtins.HtmlAttr",
      "HtmlAttr(token, key, value, inner_value, quote_char, kind, comments, used_variables, "
      "fill_data_pattern=None)\n--\n\n"
      "Represents an HTML attribute\n\n"
      "Attributes can be:\n"
      "- Key-value pairs: `key=\"value\"`, `key='value'`, `key=value`\n"
      "- Boolean attributes: `disabled` (no value)",
      record_object_size<HtmlAttr>, 0, attr_slots};
  return definition;
}

// Each cell receives the address of a definition function, not a finished definition, so setting
// up these globals does not need the definitions to exist yet. There is one cell per class.
TypeCell kind_type{&kind_definition};
TypeCell field_type{&field_definition};
TypeCell pattern_type{&pattern_definition};
TypeCell attr_type{&attr_definition};

}  // namespace

// The cells themselves stay private to this file and are reached through these accessors. The
// conversion templates use them in both directions: to make an object of the class, and to check
// that an argument is an instance of it.
TypeCell& html_attr_kind_cell() { return kind_type; }
TypeCell& fill_data_field_cell() { return field_type; }
TypeCell& fill_data_pattern_cell() { return pattern_type; }
TypeCell& html_attr_cell() { return attr_type; }

}  // namespace bindings
