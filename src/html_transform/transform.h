#pragma once
// `transform_html`: a page read as markup events and written again, with the configured
// attributes added to its root start tags or to every start tag.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html_transform/attribute_names.h"
#include "html_transform/markup_events.h"

namespace html_transform {

struct TransformSettings {
  AttributeNames root_attributes;  // added to start tags at depth 0
  AttributeNames all_attributes;   // added to every start tag
  // Elements carrying this attribute report what was added to them, keyed by its value.
  std::optional<std::string_view> tracked_attribute;
};

// The texts of the settings in the units of the HTML being transformed.
template <class Unit>
struct SettingsInUnits {
  std::basic_string_view<Unit> root_splice;  // `splice_text` of the root, then of all attributes
  std::basic_string_view<Unit> all_splice;   // `splice_text` of all attributes
  std::optional<std::basic_string_view<Unit>> tracked_attribute;
};

// What was added to one element that carries the tracked attribute.
template <class Unit>
struct BasicCapturedAttributes {
  std::basic_string<Unit> value;   // the tracked attribute's raw value
  std::vector<std::string> added;  // the appended names, in order, repeats kept
};

using CapturedAttributes = BasicCapturedAttributes<char>;

struct TransformedHtml {
  std::string html;
  std::vector<CapturedAttributes> captured;  // document order; a later equal value wins
};

// Re-serialises `html` through the markup reader and writer, appending to `out`, and adds
// attributes to every start tag: at depth 0 the root attributes and then all attributes,
// elsewhere all attributes. Void start tags are written as `<x/>` (but keep a `>` that ends an
// unquoted value, which a `/` would join) and their end tags dropped.
// Appends to `captured` in document order. `Unit` is a byte of UTF-8 or a UTF-16 (without
// surrogates) or UTF-32 code unit, and `units` holds the texts of `settings` in it. Fails with
// the reader's error, `out` then holding part of the text. The text is read once: a caller that
// keeps `out` between calls writes a page into memory it already holds.
template <class Unit>
std::expected<void, MarkupError> transform_html_into(std::basic_string<Unit>& out, std::basic_string_view<Unit> html,
                                                     const TransformSettings& settings,
                                                     const SettingsInUnits<Unit>& units, bool check_end_names,
                                                     std::vector<BasicCapturedAttributes<Unit>>& captured);

// Re-serialises UTF-8 text as `transform_html_into` does.
std::expected<TransformedHtml, MarkupError> transform_html(std::string_view html, const TransformSettings& settings,
                                                           bool check_end_names);

}  // namespace html_transform
