// Node and its variant classes Node_WithBody and Node_SelfClosing. Node objects compare and
// hash by identity; only `Node` accepts subclasses.
#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using template_tree::Node;
using WithBody = template_tree::Node::WithBody;
using SelfClosing = template_tree::Node::SelfClosing;

// Getter of one field of a variant; the descriptor has already checked the class.
template <auto Member, TypeCell& (*variant_cell)()>
PyObject* get_variant_field(PyObject* self, void*) noexcept {
  using Variant = typename MemberOf<decltype(Member)>::record;
  // The stored record is a whole Node even in a variant object, so the borrow goes through
  // node_cell, and the variant is then picked out of the node. Its type comes from the member
  // pointer; variant_cell only supplies the class name for the cast error.
  return guarded_call([&]() -> PyResult<PyRef> {
    auto node = borrow_shared<Node>(self, node_cell());
    if (!node) return std::unexpected(std::move(node.error()));
    const Variant* variant = std::get_if<Variant>(&(**node).variant());
    if (variant == nullptr) return std::unexpected(cast_error(self, variant_cell().class_name()));
    // The new value is built around the field in place, with the node's owner passed along because
    // the field lives inside that owner's storage.
    return shared_to_python(node->shared(), variant->*Member);
  });
}

// The name is asked of the Node itself, so this one getter serves both variants without looking at
// which is held.
PyObject* get_name(PyObject* self, void*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto node = borrow_shared<Node>(self, node_cell());
    if (!node) return std::unexpected(std::move(node.error()));
    return to_python((**node).name());
  });
}

// `contains_fills` is not shown.
std::string node_repr(const Node& node) {
  // The held alternative decides the text, which starts with Node::WithBody or Node::SelfClosing
  // and not with the Python class names Node_WithBody and Node_SelfClosing.
  if (const auto* with_body = std::get_if<WithBody>(&node.variant())) {
    return ReprWriter("Node::WithBody")
        .field("start_tag", with_body->start_tag)
        .field("end_tag", with_body->end_tag)
        .field("body", with_body->body)
        .field("used_variables", with_body->used_variables)
        .field("introduced_variables", with_body->introduced_variables)
        .field("comments", with_body->comments)
        .finish();
  }
  // std::get throws std::bad_variant_access on a mismatch, so a further alternative in the variant
  // would need its own branch before this line.
  const auto& self_closing = std::get<SelfClosing>(node.variant());
  return ReprWriter("Node::SelfClosing")
      .field("start_tag", self_closing.start_tag)
      .field("used_variables", self_closing.used_variables)
      .field("introduced_variables", self_closing.introduced_variables)
      .field("comments", self_closing.comments)
      .finish();
}

// Makes the variants reachable as Node.WithBody and Node.SelfClosing. Each variant definition
// names node_type as its base while Node's own definition names this hook, so the classes refer to
// each other; keep that cycle in mind when changing how or when they are created.
PyResult<void> add_variant_classes(PyTypeObject* type) {
  for (auto [name, cell] : {std::pair{"WithBody", &node_with_body_cell}, std::pair{"SelfClosing", &node_self_closing_cell}}) {
    auto variant = cell().get();
    if (!variant) return std::unexpected(std::move(variant.error()));
    // A negative result means Python has an exception set, which fail_fetched passes on. The first
    // attribute may already be set when the second one fails.
    if (PyObject_SetAttrString(reinterpret_cast<PyObject*>(type), name, reinterpret_cast<PyObject*>(*variant)) < 0) {
      return fail_fetched();
    }
  }
  return {};
}

// The null setter makes `name` read-only, and the all-null entry ends the table.
PyGetSetDef node_getters[] = {
    {"name", get_name, nullptr, "Get the name of the node", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// These slots also serve the variants, which inherit repr, the copy methods and `name`. There is
// no constructor, comparison or hash slot, so comparison and hashing fall through to those of
// object.
PyType_Slot node_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Node>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<Node, node_repr>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, node_getters},
    {0, nullptr},
};

// Py_TPFLAGS_BASETYPE is what lets the two variant classes derive from Node, and
// Py_TPFLAGS_DISALLOW_INSTANTIATION makes calling Node() a TypeError. The variants can still be
// constructed because each has its own tp_new. The static local is built once, on the first call.
const ClassDefinition& node_definition() {
  static const ClassDefinition definition{"builtins.Node",
                                          "Represents a node in the template tree (AST version)\n\n"
                                          "A node can be:\n"
                                          "- An HTML element: `<div>...</div>`, `<img/>`\n"
                                          "- A component: `<n-MyComp>...</n-MyComp>`, `<n-img/>`",
                                          record_object_size<Node>,
                                          Py_TPFLAGS_BASETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
                                          node_slots,
                                          nullptr,
                                          &add_variant_classes};
  return definition;
}

// The variant definitions hold this function and not a type pointer, so the base class is looked
// up when the function is called and not while the definition is being built.
PyTypeObject* node_type() { return node_cell().get_or_fault(); }

// Order matters: read_record pairs parameter i with member pointer i in with_body_slots. Index 2,
// for example, reads the argument "body" into WithBody::body. Reordering just one of the lists
// would convert an argument for the wrong field or report it under the wrong name.
constexpr Parameter kWithBodyParameters[] = {{"start_tag"},      {"end_tag"},          {"body"},
                                             {"used_variables"}, {"introduced_variables"}, {"comments"},
                                             {"contains_fills"}};
constexpr Signature kWithBodySignature{"Node_WithBody.__new__", kWithBodyParameters};
// These names become __match_args__, so `case Node_WithBody(a, b)` binds a to start_tag and b to
// end_tag. Pattern matching reads them as attributes, so each must also have a getter.
constexpr std::array<const char*, 7> kWithBodyFields = {
    "start_tag", "end_tag", "body", "used_variables", "introduced_variables", "comments", "contains_fills"};

// Every entry passes node_with_body_cell, so a node holding the other variant is reported against
// the right class name. Null setters keep the fields read-only.
PyGetSetDef with_body_getters[] = {
    {"start_tag", get_variant_field<&WithBody::start_tag, node_with_body_cell>, nullptr, nullptr, nullptr},
    {"end_tag", get_variant_field<&WithBody::end_tag, node_with_body_cell>, nullptr, nullptr, nullptr},
    {"body", get_variant_field<&WithBody::body, node_with_body_cell>, nullptr, nullptr, nullptr},
    {"used_variables", get_variant_field<&WithBody::used_variables, node_with_body_cell>, nullptr, nullptr, nullptr},
    {"introduced_variables", get_variant_field<&WithBody::introduced_variables, node_with_body_cell>, nullptr, nullptr,
     nullptr},
    {"comments", get_variant_field<&WithBody::comments, node_with_body_cell>, nullptr, nullptr, nullptr},
    {"contains_fills", get_variant_field<&WithBody::contains_fills, node_with_body_cell>, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The constructor reads a WithBody but stores Node{WithBody}, which is the layout that the
// getters, the repr and the deallocator expect.
PyType_Slot with_body_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(
                    &new_record_as<Node, WithBody, kWithBodySignature, &WithBody::start_tag, &WithBody::end_tag,
                                   &WithBody::body, &WithBody::used_variables, &WithBody::introduced_variables,
                                   &WithBody::comments, &WithBody::contains_fills>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Node>)},
    {Py_tp_getset, with_body_getters},
    {0, nullptr},
};

// The object size is that of a Node and not of a WithBody, since the instance holds a Node and its
// base class has the same layout. Flags of 0 leave out Py_TPFLAGS_BASETYPE, so Python code cannot
// subclass this class.
const ClassDefinition& with_body_definition() {
  static const ClassDefinition definition{
      "builtins.Node_WithBody",
      "Node_WithBody(start_tag, end_tag, body, used_variables, introduced_variables, comments, contains_fills)\n--\n\n",
      record_object_size<Node>,
      0,
      with_body_slots,
      &node_type,
      [](PyTypeObject* type) { return set_match_args(type, kWithBodyFields); }};
  return definition;
}

// Without end_tag and body the positions shift: used_variables is argument 1 here but argument 3
// in Node_WithBody. The order must agree with the member pointers in self_closing_slots.
constexpr Parameter kSelfClosingParameters[] = {
    {"start_tag"}, {"used_variables"}, {"introduced_variables"}, {"comments"}, {"contains_fills"}};
constexpr Signature kSelfClosingSignature{"Node_SelfClosing.__new__", kSelfClosingParameters};
constexpr std::array<const char*, 5> kSelfClosingFields = {"start_tag", "used_variables", "introduced_variables",
                                                           "comments", "contains_fills"};

PyGetSetDef self_closing_getters[] = {
    {"start_tag", get_variant_field<&SelfClosing::start_tag, node_self_closing_cell>, nullptr, nullptr, nullptr},
    {"used_variables", get_variant_field<&SelfClosing::used_variables, node_self_closing_cell>, nullptr, nullptr,
     nullptr},
    {"introduced_variables", get_variant_field<&SelfClosing::introduced_variables, node_self_closing_cell>, nullptr,
     nullptr, nullptr},
    {"comments", get_variant_field<&SelfClosing::comments, node_self_closing_cell>, nullptr, nullptr, nullptr},
    {"contains_fills", get_variant_field<&SelfClosing::contains_fills, node_self_closing_cell>, nullptr, nullptr,
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Like Node_WithBody, this stores a Node around the variant; repr, copying and `name` are
// inherited.
PyType_Slot self_closing_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(
                    &new_record_as<Node, SelfClosing, kSelfClosingSignature, &SelfClosing::start_tag,
                                   &SelfClosing::used_variables, &SelfClosing::introduced_variables,
                                   &SelfClosing::comments, &SelfClosing::contains_fills>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<Node>)},
    {Py_tp_getset, self_closing_getters},
    {0, nullptr},
};

// Subclassing is closed off and the size is that of a Node, for the same reasons as in
// with_body_definition.
const ClassDefinition& self_closing_definition() {
  static const ClassDefinition definition{
      "builtins.Node_SelfClosing",
      "Node_SelfClosing(start_tag, used_variables, introduced_variables, comments, contains_fills)\n--\n\n",
      record_object_size<Node>,
      0,
      self_closing_slots,
      &node_type,
      [](PyTypeObject* type) { return set_match_args(type, kSelfClosingFields); }};
  return definition;
}

// Each cell keeps a pointer to its definition function, so these initializers do not need the
// definitions to exist yet.
TypeCell node_storage{&node_definition};
TypeCell with_body_storage{&with_body_definition};
TypeCell self_closing_storage{&self_closing_definition};


// Chooses the Python class from the alternative held. Whatever is not a WithBody is taken to be
// SelfClosing, so a new alternative needs a case here too.
TypeCell& cell_of(const template_tree::Node& node) {
  return std::holds_alternative<WithBody>(node.variant()) ? with_body_storage : self_closing_storage;
}

}  // namespace

TypeCell& node_cell() { return node_storage; }
TypeCell& node_with_body_cell() { return with_body_storage; }
TypeCell& node_self_closing_cell() { return self_closing_storage; }

PyResult<PyRef> node_to_python(template_tree::Node&& node) { return new_object(cell_of(node), std::move(node)); }

// Unlike node_to_python, which is handed the node to move from, this wraps a node that stays
// inside `owner`. Both choose the class through cell_of, so a nested node gets the same Python
// class as a free-standing one.
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::Node& node) {
  return new_shared_object(cell_of(node), owner, node);
}

}  // namespace bindings
