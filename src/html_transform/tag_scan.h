#pragma once
// A tag's attributes and its end, read as a browser's tokenizer reads them, for both the
// marker and the markup reader: where a tag ends decides what is markup and what is text.
#include <cstddef>
#include <string_view>

#include "html_transform/ascii.h"
#include "html_transform/unit_search.h"

namespace html_transform {

// One attribute of a tag. Offsets index the scanned text.
struct AttributeSpan {
  std::size_t name_start = 0;
  std::size_t name_end = 0;
  std::size_t value_start = 0;  // the name's end when there is no `=`
  std::size_t value_end = 0;
  std::size_t end = 0;          // past the closing quote of a quoted value
  bool has_value = false;       // an `=` follows the name
  bool quoted = false;
};

// The rest of a tag after its name.
struct TagRest {
  std::size_t end = 0;          // just past the `>`, or the end of the text
  bool closed = false;          // a `>` ended it, not the end of the text
  bool self_closing = false;    // it ends in `/>`, the `/` outside any value
  // Where a written attribute goes: after the last attribute, or after the name. An attribute
  // written `name=` with nothing after it is the exception: whatever follows its `=` becomes
  // its value, so the point stays before it.
  std::size_t marker_point = 0;
  bool ends_in_empty_value = false;     // the last attribute is written `name=`
  bool ends_in_unquoted_value = false;  // the `>` directly ends an unquoted value, which a `/` would join
};

// Reads the attribute that starts at `i`. Its first unit belongs to its name whatever it is,
// `=` included; a quote counts only where a value starts.
template <class Unit>
AttributeSpan scan_attribute(std::basic_string_view<Unit> text, std::size_t i) {
  const auto skip_whitespace = [text](std::size_t at) {
    while (at < text.size() && is_html_whitespace(text[at])) ++at;
    return at;
  };
  AttributeSpan attribute;
  attribute.name_start = i;
  attribute.name_end = find_class(text, i + 1, kEndsAttributeName);
  std::size_t at = skip_whitespace(attribute.name_end);
  if (at == text.size() || text[at] != '=') {
    attribute.value_start = attribute.value_end = attribute.end = attribute.name_end;
    return attribute;
  }
  attribute.has_value = true;
  at = skip_whitespace(at + 1);
  attribute.value_start = at;
  if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
    attribute.quoted = true;
    attribute.value_start = at + 1;
    const std::size_t close = find_unit(text, static_cast<char>(text[at]), at + 1);
    attribute.value_end = close == text.npos ? text.size() : close;
    attribute.end = close == text.npos ? text.size() : close + 1;
    return attribute;
  }
  // Unquoted: a `/` belongs to the value, so "<a href=x/>" is not self-closing.
  attribute.value_end = attribute.end = find_class(text, at, kEndsUnquotedValue);
  return attribute;
}

// Reads a start or end tag from `i`, just after its name, to its `>`, calling `on_attribute`
// with each attribute in order.
template <class Unit, class OnAttribute>
TagRest scan_tag_rest(std::basic_string_view<Unit> text, std::size_t i, OnAttribute&& on_attribute) {
  TagRest rest;
  rest.marker_point = i;
  std::size_t unquoted_value_end = text.npos;
  while (i < text.size()) {
    const Unit unit = text[i];
    if (is_html_whitespace(unit)) {
      ++i;
    } else if (unit == '/' && i + 1 < text.size() && text[i + 1] == '>') {
      rest.self_closing = rest.closed = true;
      rest.end = i + 2;
      return rest;
    } else if (unit == '/') {
      ++i;  // a `/` not before `>` is passed over like whitespace
    } else if (unit == '>') {
      rest.closed = true;
      rest.end = i + 1;
      rest.ends_in_unquoted_value = unquoted_value_end == i;
      return rest;
    } else {
      const AttributeSpan attribute = scan_attribute(text, i);
      on_attribute(attribute);
      i = attribute.end;
      const bool unquoted = attribute.has_value && !attribute.quoted;
      rest.ends_in_empty_value = unquoted && attribute.value_start == attribute.value_end;
      if (!rest.ends_in_empty_value) rest.marker_point = attribute.end;
      unquoted_value_end = unquoted ? attribute.end : text.npos;
    }
  }
  rest.end = text.size();
  return rest;
}

template <class Unit>
TagRest scan_tag_rest(std::basic_string_view<Unit> text, std::size_t i) {
  return scan_tag_rest(text, i, [](const AttributeSpan&) {});
}

}  // namespace html_transform
