#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nelvo_html_transform/attribute_names.h"
#include "nelvo_html_transform/markup_events.h"

namespace nelvo_html_transform {

struct TransformSettings {
  AttributeNames root_attributes;  // added to start tags at depth 0
  AttributeNames all_attributes;   // added to every start tag
  // Elements carrying this attribute report what was added to them, keyed by its value.
  std::optional<std::string_view> tracked_attribute;
};

// What was added to one element that carries the tracked attribute.
struct CapturedAttributes {
  std::string value;                // the tracked attribute's raw value
  std::vector<std::string> added;   // the appended names, in order, repeats kept
};

struct TransformedHtml {
  std::string html;
  std::vector<CapturedAttributes> captured;  // document order; a later equal value wins
};

// Appends the root attributes (when `root`) and then all attributes to `tag`, without looking
// at what it already holds, and records them in `captured` when the tag carries the tracked
// attribute.
void add_and_track_attributes(const TransformSettings& settings, StartTag& tag, bool root,
                              std::vector<CapturedAttributes>& captured);

// Re-serialises `html` through the markup reader and writer, adding attributes. Void start
// tags are written as `<x/>` and their end tags dropped. Fails with the reader's error.
std::expected<TransformedHtml, MarkupError> transform_html(std::string_view html, const TransformSettings& settings,
                                                           bool check_end_names);

}  // namespace nelvo_html_transform
