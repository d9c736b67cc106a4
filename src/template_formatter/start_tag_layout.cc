/*
 * Decides whether a start tag stays on one line or breaks over several, and turns that decision
 * into gap edits. Widths are summed in characters from the attributes, the tag name and the
 * delimiter, with each gap before an attribute counted as the one space it would become. The
 * layout step takes a decision the caller has already stored and measures the tag itself only when
 * there is none. No state is kept between calls: text, protected ranges and the edit list all come
 * from the caller.
 */
#include "template_formatter/start_tag_layout.h"

#include <string>

#include "template_formatter/source_spans.h"
#include "template_formatter/text_layout.h"
#include "unicode/utf8.h"

namespace template_formatter {
namespace {

AttributeMeasure measure_text(std::string_view text) {
  return AttributeMeasure{unicode::count_chars(text), contains_line_break(text)};
}

// Characters of a span the width counts.
FormatResult<std::uint64_t> span_chars(std::string_view text, ByteRange span) {
  const auto read = read_span(text, span);
  if (!read) return std::unexpected(read.error());
  return unicode::count_chars(*read);
}

}  // namespace

FormatResult<AttributeMeasure> measure_attribute(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                                                 const AttributeLayout& attribute) {
  const ByteRange gap{attribute.name.end, attribute.value.start};
  // A name-value gap that touches a protected range keeps its text, so the attribute is measured
  // as it stands. Otherwise the gap counts as a single "=": `a = "b"` gives 1 + 1 + 3 = 5, not 7.
  if (attribute.kind != AttributeLayout::Kind::Assigned || touches_any(gap, protected_ranges)) {
    const auto whole = read_span(text, attribute.span);
    if (!whole) return std::unexpected(whole.error());
    return measure_text(*whole);
  }
  const auto name = read_span(text, attribute.name);
  if (!name) return std::unexpected(name.error());
  const auto value = read_span(text, attribute.value);
  if (!value) return std::unexpected(value.error());
  const AttributeMeasure name_measure = measure_text(*name);
  const AttributeMeasure value_measure = measure_text(*value);
  return AttributeMeasure{name_measure.chars + 1 + value_measure.chars,
                          name_measure.has_line_break || value_measure.has_line_break};
}

FormatResult<StartTagShape> start_tag_shape(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                                            const StartTagLayout& layout) {
  std::uint64_t chars = 0;
  bool has_long_attribute = false;
  bool has_line_break = false;
  for (const AttributeLayout& attribute : layout.attributes) {
    const auto measure = measure_attribute(text, protected_ranges, attribute);
    if (!measure) return std::unexpected(measure.error());
    has_line_break = has_line_break || measure->has_line_break;
    has_long_attribute = has_long_attribute || measure->chars > kLongAttributeChars;
    chars += 1 + measure->chars;
  }
  // A lone attribute of 60 characters does not break the tag here; only the total width below can.
  // With a second attribute beside it, the tag breaks at once.
  if (has_line_break || (layout.attributes.size() >= 2 && has_long_attribute)) return StartTagShape{true, 0};
  for (ByteRange span : {ByteRange{layout.tag_start, layout.name_end}, ByteRange{layout.close_start, layout.close_end}}) {
    const auto span_width = span_chars(text, span);
    if (!span_width) return std::unexpected(span_width.error());
    chars += *span_width;
  }
  // At indent 4, `<a href="x">` has 2 + 9 + 1 = 12 characters, and a trailing `</a>` brings the
  // width to 20. The trailing range counts towards the width but not towards the characters
  // returned. A width of exactly 100 still fits.
  std::uint64_t width = layout.indent + chars;
  if (layout.trailing_range) {
    const auto trailing = span_chars(text, *layout.trailing_range);
    if (!trailing) return std::unexpected(trailing.error());
    width += *trailing;
  }
  return StartTagShape{width > kLineWidth, chars};
}

FormatResult<void> layout_start_tag(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                                    std::vector<SourceEdit>& edits, std::string_view newline,
                                    const StartTagLayout& layout) {
  bool multi_line = false;
  if (layout.multi_line) {
    multi_line = *layout.multi_line;
  } else {
    const auto shape = start_tag_shape(text, protected_ranges, layout);
    if (!shape) return std::unexpected(shape.error());
    multi_line = shape->multi_line;
  }
  const auto edit = [&](std::uint64_t start, std::uint64_t end, std::string_view replacement) {
    return add_edit(text, protected_ranges, edits, start, end, replacement);
  };
  for (const AttributeLayout& attribute : layout.attributes) {
    if (attribute.kind != AttributeLayout::Kind::Assigned) continue;
    // These gaps lie inside the attributes, so they cannot overlap the separators edited below.
    if (auto added = edit(attribute.name.end, attribute.value.start, "="); !added) return added;
  }
  // Without attributes only the gap before the delimiter is left, and it is removed: `<br />`
  // becomes `<br/>`.
  if (layout.attributes.empty()) return edit(layout.name_end, layout.close_start, "");

  std::string separator = " ";
  std::string closing_separator;
  if (multi_line) {
    // With a line indentation of 4, attributes start at column 6 and the delimiter at column 4,
    // even when the tag itself starts further right.
    const std::uint64_t indent = layout.line_indent.value_or(layout.indent);
    separator = std::string(newline) + std::string(indent + 2, ' ');
    closing_separator = std::string(newline) + std::string(indent, ' ');
  }
  std::uint64_t previous_end = layout.name_end;
  for (const AttributeLayout& attribute : layout.attributes) {
    if (auto added = edit(previous_end, attribute.span.start, separator); !added) return added;
    previous_end = attribute.span.end;
  }
  return edit(previous_end, layout.close_start, closing_separator);
}

}  // namespace template_formatter
