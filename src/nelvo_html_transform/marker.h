#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "nelvo_html_transform/attribute_names.h"

namespace nelvo_html_transform {

// A child placeholder element (`<template {placeholder_attr}="id"></template>`) cut out of the
// marked HTML.
struct MarkedPlaceholder {
  std::string id;                             // the attribute's raw value, references not decoded
  std::string placeholder_html;               // the whole element, spliced when at the root
  std::vector<std::string> added_attributes;  // the root attributes if at the root, else empty
};

// The marked HTML cut at its placeholders: segments[0], placeholders[0].placeholder_html,
// segments[1], ... joined give the whole text. There is always one segment more.
struct MarkedHtml {
  std::vector<std::string> segments;
  std::vector<MarkedPlaceholder> placeholders;
};

// Splices ` name=""` for every root attribute into each start tag at nesting depth 0 and cuts
// the text at placeholder elements, in one forward scan. Every other byte is copied unchanged;
// markup that does not parse is taken as text, so this never fails.
MarkedHtml mark_html(std::string_view html, const AttributeNames& root_attributes, std::string_view placeholder_attr);

}  // namespace nelvo_html_transform
