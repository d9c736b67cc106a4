// HtmlStartTag and HtmlEndTag.
#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using template_tree::HtmlEndTag;
using template_tree::HtmlStartTag;

constexpr const char* kTagTokenDoc = "Token containing the entire tag span including `<`, `>`, and `/` delimiters";

// The order must agree with the member pointers in start_slots, because read_record pairs them by
// index: argument 3, is_self_closing, fills HtmlStartTag::is_self_closing.
constexpr Parameter kStartParameters[] = {{"token"}, {"name"}, {"attrs"}, {"is_self_closing"}, {"comments"}};
constexpr Signature kStartSignature{"HtmlStartTag.__new__", kStartParameters};

// repr_record takes a function of the record alone as a template argument, so this wrapper fixes
// the class name. The fields and their order come from visit_fields.
std::string start_repr(const HtmlStartTag& tag) { return record_repr("HtmlStartTag", tag); }

// With null setters, assigning to any of these attributes raises AttributeError.
PyGetSetDef start_getters[] = {
    {"token", get_field<&HtmlStartTag::token>, nullptr, kTagTokenDoc, nullptr},
    {"name", get_field<&HtmlStartTag::name>, nullptr, "The name of the tag", nullptr},
    {"attrs", get_field<&HtmlStartTag::attrs>, nullptr, "The attributes of the tag", nullptr},
    {"is_self_closing", get_field<&HtmlStartTag::is_self_closing>, nullptr, "Whether the tag is self-closing", nullptr},
    {"comments", get_field<&HtmlStartTag::comments>, nullptr, "All comments found in the tag", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Comparison is set without tp_hash, so Python does not inherit object's identity hash and
// instances are unhashable. Nodes, which define neither, stay hashable.
PyType_Slot start_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_record<HtmlStartTag, kStartSignature, &HtmlStartTag::token,
                                                    &HtmlStartTag::name, &HtmlStartTag::attrs,
                                                    &HtmlStartTag::is_self_closing, &HtmlStartTag::comments>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<HtmlStartTag>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<HtmlStartTag, start_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<HtmlStartTag>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, start_getters},
    {0, nullptr},
};

// Python takes the docstring up to the `--` line as the call signature, so that part must begin
// with the class name and follow kStartParameters. No base or setup hook is given, so no
// __match_args__ is set here, unlike on the node variants.
const ClassDefinition& start_definition() {
  static const ClassDefinition definition{"builtins.HtmlStartTag",
                                          "HtmlStartTag(token, name, attrs, is_self_closing, comments)\n--\n\n"
                                          "Represents an HTML tag (start tag, or self-closing tag)",
                                          record_object_size<HtmlStartTag>, 0, start_slots};
  return definition;
}

// An end tag takes three arguments, again in the order of the member pointers in end_slots.
constexpr Parameter kEndParameters[] = {{"token"}, {"name"}, {"comments"}};
constexpr Signature kEndSignature{"HtmlEndTag.__new__", kEndParameters};

std::string end_repr(const HtmlEndTag& tag) { return record_repr("HtmlEndTag", tag); }

PyGetSetDef end_getters[] = {
    {"token", get_field<&HtmlEndTag::token>, nullptr, kTagTokenDoc, nullptr},
    {"name", get_field<&HtmlEndTag::name>, nullptr, "The name of the tag", nullptr},
    {"comments", get_field<&HtmlEndTag::comments>, nullptr, "All comments found in the tag", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Equality compares the records field contents and not object identity, and as with HtmlStartTag
// the lack of a hash slot makes instances unhashable.
PyType_Slot end_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(
                    &new_record<HtmlEndTag, kEndSignature, &HtmlEndTag::token, &HtmlEndTag::name, &HtmlEndTag::comments>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<HtmlEndTag>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<HtmlEndTag, end_repr>)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&compare_records<HtmlEndTag>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, end_getters},
    {0, nullptr},
};

// Flags of 0 mean that Python code cannot subclass this class; the same holds for HtmlStartTag.
const ClassDefinition& end_definition() {
  static const ClassDefinition definition{"builtins.HtmlEndTag",
                                          "HtmlEndTag(token, name, comments)\n--\n\nRepresents an HTML end tag",
                                          record_object_size<HtmlEndTag>, 0, end_slots};
  return definition;
}

TypeCell start_type{&start_definition};
TypeCell end_type{&end_definition};

}  // namespace

// The cells have internal linkage, so code elsewhere gets at the two classes through these
// functions.
TypeCell& html_start_tag_cell() { return start_type; }
TypeCell& html_end_tag_cell() { return end_type; }

}  // namespace bindings
