// TemplateElement and its variant classes TemplateElement_Node, _Expr and _Text, each holding
// one payload as `_0` and behaving as a sequence of that one item. Element objects compare
// and hash by identity; only `TemplateElement` accepts subclasses.
#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using template_tree::TemplateElement;

// Borrows through the cell of the base class, which works for the three variants because each
// derives from TemplateElement. The visit then selects the shared_to_python overload for the
// payload's type, passing the element's own record as the owner.
PyResult<PyRef> payload_of(PyObject* self) {
  auto element = borrow_shared<TemplateElement>(self, template_element_cell());
  if (!element) return std::unexpected(std::move(element.error()));
  return std::visit([&](const auto& payload) { return shared_to_python(element->shared(), payload); },
                    (**element).payload);
}

PyObject* get_payload(PyObject* self, void*) noexcept {
  return guarded_call([&] { return payload_of(self); });
}

// Index 0 is the one valid position. The IndexError for the others is also what tells Python's
// sequence iterator to stop.
PyResult<PyRef> item(PyObject* self, std::uint64_t index) {
  if (index != 0) return fail(ErrorType::index, "tuple index out of range");
  return payload_of(self);
}

// CPython prefers this slot over sq_item for `element[i]`, so a negative index arrives as written,
// without the length being added. `element[0]` gives the payload and `element[1]` raises
// IndexError.
PyObject* subscript(PyObject* self, PyObject* index) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto position = argument("idx", to_u64(index));
    if (!position) return std::unexpected(std::move(position.error()));
    return item(self, *position);
  });
}

// Iteration goes through the sequence protocol.
PyObject* sequence_item(PyObject* self, Py_ssize_t index) noexcept {
  // PySequence_GetItem adds the length, 1, to a negative index before calling this slot: -1
  // arrives as 0 and gives the payload, -2 arrives as -1 and is refused. Iterating calls it with
  // 0, then with 1, whose IndexError ends the loop.
  return guarded_call([&]() -> PyResult<PyRef> {
    if (index < 0) return fail(ErrorType::index, "tuple index out of range");
    return item(self, static_cast<std::uint64_t>(index));
  });
}

Py_ssize_t length(PyObject*) noexcept { return 1; }

// The variant classes have no repr slot and inherit this one, so a TemplateElement_Node object
// prints as `TemplateElement::Node(...)`.
std::string element_repr(const TemplateElement& element) {
  static constexpr std::string_view kPrefix = "TemplateElement::";
  std::string text(kPrefix);
  template_tree::append_debug_form(text, element);  // Node(...), Expr(...) or Text(...)
  return text;
}

// Hangs the variants on the base class, which makes them reachable as `TemplateElement.Node`,
// `.Expr` and `.Text`. Each variant names element_type as its base, so the element cell must
// already hand out this type while the loop runs. Setting attributes also needs a type that is
// still mutable.
PyResult<void> add_variant_classes(PyTypeObject* type) {
  for (auto [name, cell] : {std::pair{"Node", &template_element_node_cell},
                            std::pair{"Expr", &template_element_expr_cell},
                            std::pair{"Text", &template_element_text_cell}}) {
    auto variant = cell().get();
    if (!variant) return std::unexpected(std::move(variant.error()));
    if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), name, reinterpret_cast<PyObject*>(*variant)) < 0) {
      return fail_fetched();
    }
  }
  return {};
}

PyType_Slot element_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<TemplateElement>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<TemplateElement, element_repr>)},
    {Py_tp_methods, immutable_copy_methods},
    {0, nullptr},
};

// BASETYPE is needed because CPython refuses to derive the variants from a base without it.
// DISALLOW_INSTANTIATION blocks `TemplateElement()` itself; the variants supply their own tp_new
// and can be created. The null is the base-type function, and the last entry is the hook that adds
// the variants.
const ClassDefinition& element_definition() {
  static const ClassDefinition definition{"builtins.TemplateElement",
                                          "Represents a single element in a template",
                                          record_object_size<TemplateElement>,
                                          Py_TPFLAGS_BASETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                                          element_slots,
                                          nullptr,
                                          &add_variant_classes};
  return definition;
}

PyTypeObject* element_type() { return template_element_cell().get_or_fault(); }

constexpr Parameter kPayloadParameters[] = {{"_0"}};

// tp_new of a variant class: a copy of the payload object's record.
template <class Payload, const Signature& signature>
PyObject* new_element(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded_call([&] {
    // The signature is a template parameter, so the lambda needs no capture and each variant class
    // gets its own function.
    return call_with_vector(
        args, kwargs,
        [](PyTypeObject* called, PyObject* const* vector, Py_ssize_t nargs, PyObject* kwnames) -> PyResult<PyRef> {
          auto bound = bind<1>(signature, vector, nargs, kwnames);
          if (!bound) return std::unexpected(std::move(bound.error()));
          // Passing the wrong kind of record, such as a Node to TemplateElement_Text, fails here
          // with an error that names `_0`.
          auto payload = argument("_0", FromPython<Payload>::read((*bound)[0]));
          if (!payload) return std::unexpected(std::move(payload.error()));
          // The static type Payload selects the alternative, which keeps an object's class and its
          // stored alternative in step, as in cell_of.
          return new_record_object(called, TemplateElement{std::move(*payload)});
        },
        type);
  });
}

PyGetSetDef variant_getters[] = {
    {"_0", get_payload, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

constexpr std::array<const char*, 1> kVariantFields = {"_0"};

// Lets a pattern take the payload by position: `case TemplateElement.Text(text)` binds `text` to
// the element's `_0`.
PyResult<void> add_match_args(PyTypeObject* type) { return set_match_args(type, kVariantFields); }

// One table is made per payload type, differing in tp_new alone. The repr and the copy methods
// come from the base class. Both length slots are set so that the mapping and the sequence
// protocol agree on 1.
template <class Payload, const Signature& signature>
PyType_Slot variant_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_element<Payload, signature>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<TemplateElement>)},
    {Py_tp_getset, variant_getters},
    {Py_mp_subscript, reinterpret_cast<void*>(&subscript)},
    {Py_mp_length, reinterpret_cast<void*>(&length)},
    {Py_sq_length, reinterpret_cast<void*>(&length)},
    {Py_sq_item, reinterpret_cast<void*>(&sequence_item)},
    {0, nullptr},
};

constexpr Signature kNodeSignature{"TemplateElement_Node.__new__", kPayloadParameters};
constexpr Signature kExprSignature{"TemplateElement_Expr.__new__", kPayloadParameters};
constexpr Signature kTextSignature{"TemplateElement_Text.__new__", kPayloadParameters};

// The three variants use the base's object size because they store the same TemplateElement record
// and add no fields of their own.
const ClassDefinition& node_variant_definition() {
  static const ClassDefinition definition{"builtins.TemplateElement_Node", "TemplateElement_Node(_0)\n--\n\n",
                                          record_object_size<TemplateElement>, 0,
                                          variant_slots<template_tree::Node, kNodeSignature>, &element_type, &add_match_args};
  return definition;
}

const ClassDefinition& expr_variant_definition() {
  static const ClassDefinition definition{"builtins.TemplateElement_Expr", "TemplateElement_Expr(_0)\n--\n\n",
                                          record_object_size<TemplateElement>, 0,
                                          variant_slots<template_tree::Expr, kExprSignature>, &element_type, &add_match_args};
  return definition;
}

const ClassDefinition& text_variant_definition() {
  static const ClassDefinition definition{"builtins.TemplateElement_Text", "TemplateElement_Text(_0)\n--\n\n",
                                          record_object_size<TemplateElement>, 0,
                                          variant_slots<template_tree::Text, kTextSignature>, &element_type, &add_match_args};
  return definition;
}

TypeCell element_storage{&element_definition};
TypeCell node_variant_storage{&node_variant_definition};
TypeCell expr_variant_storage{&expr_variant_definition};
TypeCell text_variant_storage{&text_variant_definition};


// The table order must follow the alternatives of `payload`: index 0 Node, 1 Expr, 2 Text. A new
// alternative needs a new entry, or the lookup reads past the end.
TypeCell& cell_of(const template_tree::TemplateElement& element) {
  static constexpr TypeCell* kVariantCells[] = {&node_variant_storage, &expr_variant_storage, &text_variant_storage};
  return *kVariantCells[element.payload.index()];
}

}  // namespace

TypeCell& template_element_cell() { return element_storage; }
TypeCell& template_element_node_cell() { return node_variant_storage; }
TypeCell& template_element_expr_cell() { return expr_variant_storage; }
TypeCell& template_element_text_cell() { return text_variant_storage; }

// cell_of reads just the variant's index, which a moved-from variant keeps, so the order in which
// the two arguments are evaluated does not matter.
PyResult<PyRef> element_to_python(template_tree::TemplateElement&& element) {
  return new_object(cell_of(element), std::move(element));
}

PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::TemplateElement& element) {
  return new_shared_object(cell_of(element), owner, element);
}

}  // namespace bindings
