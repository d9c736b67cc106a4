#pragma once
// `mark_html`: the root attributes spliced into the start tags at the top of a fragment, and
// the child placeholder elements cut out of it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html_transform/attribute_names.h"

namespace html_transform {

// A stretch of the input, [start, end), with the root splice inserted at each splice point.
// Offsets count the units of the scanned text.
struct MarkedText {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<std::size_t> splice_points;  // ascending, within [start, end]
};

// A child placeholder element (`<template {placeholder_attr}="id"></template>`) cut out of the
// marked HTML.
struct MarkedPlaceholder {
  std::size_t id_start = 0;  // the attribute's raw value, references not decoded
  std::size_t id_end = 0;
  MarkedText html;           // the whole element
  bool at_root = false;      // spliced: the root attributes count as added to it
};

// The marked HTML cut at its placeholders: segments[0], placeholders[0].html, segments[1], ...
// joined give the whole text. There is always one segment more.
struct MarkedHtml {
  std::vector<MarkedText> segments;
  std::vector<MarkedPlaceholder> placeholders;
};

// Finds, in one forward scan, the start tags at nesting depth 0 (where ` name=""` for every
// root attribute goes) and the placeholder elements the text is cut at. Nothing is copied: the
// result only points into `html`. Markup that does not parse is taken as text, so this never
// fails. `Unit` is a byte of UTF-8 or Latin-1 text, or a UTF-16 or UTF-32 code unit; every
// delimiter is ASCII. An absent `placeholder_attr` (one the text cannot hold) matches nothing.
template <class Unit>
MarkedHtml mark_html(std::basic_string_view<Unit> html, std::optional<std::basic_string_view<Unit>> placeholder_attr);

extern template MarkedHtml mark_html(std::string_view, std::optional<std::string_view>);
extern template MarkedHtml mark_html(std::u16string_view, std::optional<std::u16string_view>);
extern template MarkedHtml mark_html(std::u32string_view, std::optional<std::u32string_view>);

// The text of `marked` in `html`, with `splice` (the `splice_text` of the root attributes) at
// its splice points.
std::string marked_text(std::string_view html, std::string_view splice, const MarkedText& marked);

}  // namespace html_transform
