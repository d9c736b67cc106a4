/*
 * Renders a value as text by appending to one caller-owned string, so nested values add their
 * pieces in place and no intermediate strings are joined. Overload resolution on the static type
 * picks the form. The container templates write the brackets and separators and call back into the
 * overload set for each element, so nesting such as an optional of a vector works without further
 * code. Nothing clears the string: whatever it already holds stays in front.
 */
#pragma once
// The one-line debug form of the syntax-tree records, which every Python repr of the tree is
// made of: `Token { content: "a\n", start_index: 0, end_index: 2, line_col: (1, 1) }`,
// `Some(...)`/`None`, `[a, b]`, `{"key": value}`. Texts are double-quoted and chars
// single-quoted, with escapes. Deep trees are printed with an explicit stack.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "template_tree/syntax_tree.h"

namespace template_tree {

void append_debug_form(std::string& out, std::string_view text);
void append_debug_form(std::string& out, const char* text) = delete;  // would pick the bool overload
void append_debug_form(std::string& out, std::uint64_t number);
void append_debug_form(std::string& out, bool flag);
void append_debug_form(std::string& out, char32_t character);
void append_debug_form(std::string& out, const LineCol& line_col);
void append_debug_form(std::string& out, HtmlAttrKind kind);
void append_debug_form(std::string& out, const Token& token);
void append_debug_form(std::string& out, const Comment& comment);
void append_debug_form(std::string& out, const Text& text);
void append_debug_form(std::string& out, const Expr& expr);
void append_debug_form(std::string& out, const FillDataField& field);
void append_debug_form(std::string& out, const FillDataPattern& pattern);
void append_debug_form(std::string& out, const HtmlAttr& attr);
void append_debug_form(std::string& out, const HtmlStartTag& tag);
void append_debug_form(std::string& out, const HtmlEndTag& tag);
void append_debug_form(std::string& out, const StaticNamedSlot& slot);
void append_debug_form(std::string& out, const Node& node);
void append_debug_form(std::string& out, const TemplateElement& element);
// Being a non-template, this wins over the generic vector template for the same argument type, so
// element lists come here even when reached from inside another container.
void append_debug_form(std::string& out, const std::vector<TemplateElement>& elements);
void append_debug_form(std::string& out, const Template& record);

// The container templates are declared before any is defined because they call each other. For a
// type such as std::optional<std::vector<bool>>, argument-dependent lookup searches only std, so
// an overload declared after the calling template would not be found.
template <class T>
void append_debug_form(std::string& out, const std::optional<T>& value);
template <class T>
void append_debug_form(std::string& out, const HeapOptional<T>& value);
template <class T>
void append_debug_form(std::string& out, const std::vector<T>& items);
template <class T>
void append_debug_form(std::string& out, const SharedList<T>& items);
template <class Key, class Value, class Compare>
void append_debug_form(std::string& out, const std::map<Key, Value, Compare>& entries);

namespace detail {

// `Some(value)` or `None`, for either kind of optional.
template <class Optional>
void append_optional_debug_form(std::string& out, const Optional& value) {
  // Tests presence, not the value: an optional bool holding false gives `Some(false)`.
  if (!value) {
    out += "None";
    return;
  }
  out += "Some(";
  append_debug_form(out, *value);
  out += ')';
}

}  // namespace detail

template <class T>
void append_debug_form(std::string& out, const std::optional<T>& value) {
  detail::append_optional_debug_form(out, value);
}

template <class T>
void append_debug_form(std::string& out, const HeapOptional<T>& value) {
  detail::append_optional_debug_form(out, value);
}

template <class T>
void append_debug_form(std::string& out, const std::vector<T>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    append_debug_form(out, items[i]);
  }
  out += ']';
}

template <class T>
void append_debug_form(std::string& out, const SharedList<T>& items) {
  out += '[';
  bool first = true;
  // Visits a join's items in place; indexing or a range-for would go through `items()`, which
  // gathers a second copy and keeps it with the list.
  items.for_each([&](const T& item) {
    if (!first) out += ", ";
    first = false;
    append_debug_form(out, item);
  });
  out += ']';
}

template <class Key, class Value, class Compare>
void append_debug_form(std::string& out, const std::map<Key, Value, Compare>& entries) {
  out += '{';
  bool first = true;
  // Entries come out in the map's `Compare` order, whatever order they were inserted in; an empty
  // map gives `{}`.
  for (const auto& [key, value] : entries) {
    if (!first) out += ", ";
    first = false;
    append_debug_form(out, key);
    out += ": ";
    append_debug_form(out, value);
  }
  out += '}';
}

// A string literal does not compile here, since it decays to the deleted `const char*` overload;
// pass a std::string_view.
template <class T>
std::string debug_form(const T& value) {
  std::string out;
  append_debug_form(out, value);
  return out;
}

}  // namespace template_tree
