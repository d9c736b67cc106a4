#pragma once
// The records of a parsed template. Records behave as values: a copy equals its original and
// writing to one never shows in the other. Underneath, copies share what is large: a node's
// fields (indirect.h) and the used-variable, comment and slot lists of nodes and bodies
// (shared_list.h) are copied only when a copy is written through. No parent links.
// Trees nest through `Node::WithBody::body`, to any depth: comparing and destroying a
// `Template` walk its subtree with an explicit stack, never with the C++ call stack, and
// copying one shares its nodes rather than walking them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "template_tree/heap_optional.h"
#include "template_tree/indirect.h"
#include "template_tree/shared_list.h"
#include "template_tree/token.h"

namespace template_tree {

// A `{# ... #}` or `<!-- ... -->` comment: the whole span and the text between the delimiters.
struct Comment {
  Token token;
  Token value;
  bool operator==(const Comment&) const = default;
};

struct Text {
  Token token;
  bool operator==(const Text&) const = default;
};

// A `{{ ... }}` interpolation; `value` is the expression between the delimiters.
struct Expr {
  Token token;
  Token value;
  SharedList<Token> used_variables;
  SharedList<Comment> comments;
  bool operator==(const Expr&) const = default;
};

enum class HtmlAttrKind : std::uint8_t { Static = 0, Expression = 1, Template = 2, Meta = 3 };

// The member names, indexed by the member's value.
inline constexpr std::array<std::string_view, 4> kHtmlAttrKindNames = {"Static", "Expression", "Template", "Meta"};

struct FillDataField {
  Token source;
  Token target;
  bool operator==(const FillDataField&) const = default;
};

// The binding of an `<n-fill data="...">` attribute.
struct FillDataPattern {
  Token token;
  std::optional<Token> whole;
  std::vector<FillDataField> fields;
  std::optional<Token> rest;
  bool operator==(const FillDataPattern&) const = default;
};

struct HtmlAttr {
  Token token;
  Token key;
  std::optional<Token> value;        // with its quotes
  std::optional<Token> inner_value;  // without them
  std::optional<char32_t> quote_char;
  HtmlAttrKind kind = HtmlAttrKind::Static;
  SharedList<Comment> comments;
  SharedList<Token> used_variables;
  HeapOptional<FillDataPattern> fill_data_pattern;  // on `<n-fill data>` only
  bool operator==(const HtmlAttr&) const = default;
};

struct HtmlStartTag {
  Token token;
  Token name;
  std::vector<HtmlAttr> attrs;
  bool is_self_closing = false;
  SharedList<Comment> comments;
  bool operator==(const HtmlStartTag&) const = default;
};

struct HtmlEndTag {
  Token token;
  Token name;
  SharedList<Comment> comments;
  bool operator==(const HtmlEndTag&) const = default;
};

// A slot defined by an `<n-slot>` tag with a static name. `required` absent: left open.
struct StaticNamedSlot {
  Token token;
  std::optional<bool> required;
  bool operator==(const StaticNamedSlot&) const = default;
};

struct TemplateElement;

// The root of a tree and the body of every node with a body.
struct Template {
  std::vector<TemplateElement> elements;
  SharedList<Comment> comments;  // at any nesting level
  SharedList<Token> used_variables;
  SharedList<StaticNamedSlot> slots;  // at any nesting level

  Template() = default;
  Template(std::vector<TemplateElement> elements, SharedList<Comment> comments, SharedList<Token> used_variables,
           SharedList<StaticNamedSlot> slots);
  Template(const Template& other);
  Template(Template&& other) noexcept;
  Template& operator=(const Template& other);
  Template& operator=(Template&& other) noexcept;
  ~Template();

  bool operator==(const Template& other) const;
};

// An element or a component, with or without a body. Its fields live on the heap, so that a
// node in a list of elements takes the room of a pointer, not of its largest variant, and are
// shared by copies of the node: copying a subtree costs the same whatever its size.
class Node {
 public:
  struct WithBody {
    HtmlStartTag start_tag;
    HtmlEndTag end_tag;
    Template body;
    SharedList<Token> used_variables;
    std::vector<Token> introduced_variables;
    SharedList<Comment> comments;
    bool contains_fills = false;
    bool operator==(const WithBody&) const = default;
  };
  struct SelfClosing {
    HtmlStartTag start_tag;
    SharedList<Token> used_variables;
    std::vector<Token> introduced_variables;
    SharedList<Comment> comments;
    bool contains_fills = false;
    bool operator==(const SelfClosing&) const = default;
  };
  using Variant = std::variant<WithBody, SelfClosing>;

  explicit Node(WithBody node) : variant_(std::in_place, std::move(node)) {}
  explicit Node(SelfClosing node) : variant_(std::in_place, std::move(node)) {}
  // Builds the variant `Kind` in place from `fields`.
  template <class Kind, class... Fields>
  explicit Node(std::in_place_type_t<Kind> kind, Fields&&... fields)
      : variant_(std::in_place, kind, std::forward<Fields>(fields)...) {}
  // The same, with the fields cut from a parse's arena.
  template <class Kind, class... Fields>
  Node(std::in_place_type_t<Kind> kind, ParseArena& arena, Fields&&... fields)
      : variant_(std::in_place, arena, kind, std::forward<Fields>(fields)...) {}

  // Only a node that was moved from has no variant; it may only be assigned to or destroyed.
  bool valueless_after_move() const { return variant_.valueless_after_move(); }
  // Writing through a node that shares its fields with a copy first copies them (shallowly:
  // the nodes below stay shared).
  Variant& variant() { return *variant_; }
  const Variant& variant() const { return *variant_; }
  // The fields when this node alone holds them, else null; never copies (for taking a tree
  // apart without copying what other nodes still hold).
  Variant* variant_if_sole_owner() { return variant_.if_sole_owner(); }
  // Whether both nodes hold the very same fields, which are then equal.
  bool shares_fields_with(const Node& other) const { return variant_.shares_with(other.variant_); }
  // The fields both variants have.
  const HtmlStartTag& start_tag() const {
    return std::visit([](const auto& node) -> const HtmlStartTag& { return node.start_tag; }, variant());
  }
  HtmlStartTag& start_tag() {
    return std::visit([](auto& node) -> HtmlStartTag& { return node.start_tag; }, variant());
  }
  const SharedList<Token>& used_variables() const {
    return std::visit([](const auto& node) -> const SharedList<Token>& { return node.used_variables; }, variant());
  }
  SharedList<Token>& used_variables() {
    return std::visit([](auto& node) -> SharedList<Token>& { return node.used_variables; }, variant());
  }
  const std::vector<Token>& introduced_variables() const {
    return std::visit([](const auto& node) -> const std::vector<Token>& { return node.introduced_variables; },
                      variant());
  }
  std::vector<Token>& introduced_variables() {
    return std::visit([](auto& node) -> std::vector<Token>& { return node.introduced_variables; }, variant());
  }
  const SharedList<Comment>& comments() const {
    return std::visit([](const auto& node) -> const SharedList<Comment>& { return node.comments; }, variant());
  }
  bool contains_fills() const {
    return std::visit([](const auto& node) { return node.contains_fills; }, variant());
  }
  // The body, or null for a self-closing node.
  const Template* body() const {
    const auto* with_body = std::get_if<WithBody>(&variant());
    return with_body != nullptr ? &with_body->body : nullptr;
  }
  // The tag name as written.
  std::string_view name() const { return start_tag().name.content; }
  bool operator==(const Node&) const = default;

 private:
  Indirect<Variant> variant_;
};

struct TemplateElement {
  std::variant<Node, Expr, Text> payload;
  bool operator==(const TemplateElement&) const = default;
};

}  // namespace template_tree
