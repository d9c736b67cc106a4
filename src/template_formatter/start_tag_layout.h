#pragma once
// The attribute gaps of one start tag: the attributes stay on the tag's line, one space apart,
// unless they do not fit in 100 columns or one of them spans lines; then each goes on a line of
// its own, two columns deeper than the line the tag starts on, and the closing delimiter on its
// own line at that line's indentation. The gap between a name and its value becomes a bare "=".
// Only gaps are edited.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "template_formatter/edit_plan.h"
#include "template_formatter/format_error.h"
#include "template_formatter/source_edits.h"

namespace template_formatter {

inline constexpr std::uint64_t kLineWidth = 100;
// With two attributes or more, one longer than this breaks the tag whatever its width.
inline constexpr std::uint64_t kLongAttributeChars = 50;

// What laying out needs of the text an attribute would have after its name-value gap is
// normalised, without making that text.
struct AttributeMeasure {
  std::uint64_t chars = 0;  // characters, not bytes
  bool has_line_break = false;
};

FormatResult<AttributeMeasure> measure_attribute(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                                                 const AttributeLayout& attribute);

// How a start tag is laid out: on several lines, or on one whose text, from "<" to its closing
// delimiter, has `one_line_chars` characters (counted only when it is laid out on one line).
struct StartTagShape {
  bool multi_line = false;
  std::uint64_t one_line_chars = 0;
};

FormatResult<StartTagShape> start_tag_shape(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                                            const StartTagLayout& layout);

// Appends the gap edits of `layout` through `add_edit`, so gaps already laid out and gaps that
// touch a protected range add nothing.
FormatResult<void> layout_start_tag(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                                    std::vector<SourceEdit>& edits, std::string_view newline,
                                    const StartTagLayout& layout);

}  // namespace template_formatter
