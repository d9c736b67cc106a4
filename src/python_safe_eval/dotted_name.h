#pragma once
#include <optional>
#include <string_view>

#include "python_safe_eval/transformer.h"

namespace python_safe_eval {

// The analysis of a dotted name (`user`, `row.month`), the commonest expression in templates,
// read without the parser: what `analyze_expression_source` gives for it. Absent for any other
// text, and for the texts where reading directly would take more care than it saves: only one
// line of ASCII identifiers joined by dots, with spaces or tabs around them, qualifies.
std::optional<ExpressionNames> analyze_dotted_name(std::string_view source);

// The ASCII identifier that is not a keyword at `at` in `text` (empty when there is none): a
// Python name as the parser reads it, and its own NFKC form.
std::string_view ascii_name_at(std::string_view text, std::size_t at);

}  // namespace python_safe_eval
