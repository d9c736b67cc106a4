#pragma once
// Attribute values that hold Python or a fill binding, rewritten in place: n-for clauses and
// expression values through the expression formatter, `<n-fill data>` patterns by a fixed
// layout. A value the rewrite could not be written back into safely is left as it is.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "template_formatter/format_error.h"
#include "template_formatter/python_expressions.h"
#include "template_formatter/source_edits.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

// Appends one edit per rewritable value of `start_tag` (even an unchanged one: `add_edit` drops
// those); `column` is the indentation of the line the tag starts on (its own column when it
// begins the line): its attributes stand two columns deeper once it breaks. `base_offset` is where
// its parsed text starts in the document, `line_ending` the document's.
FormatResult<void> format_template_attributes(std::string_view line_ending, std::uint64_t base_offset,
                                              const template_tree::HtmlStartTag& start_tag,
                                              std::uint64_t column, std::span<const ProtectedRange> protected_ranges,
                                              ExpressionLayouts& layouts, std::vector<SourceEdit>& edits);

// The `data` pattern of an `<n-fill>` on one line when it fits in `width` characters, else one
// piece per line.
std::string layout_fill_pattern(const template_tree::FillDataPattern& pattern, std::uint64_t width);

}  // namespace template_formatter
