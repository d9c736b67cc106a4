#pragma once
// The Python inside a template (`{{ }}` values, expression attributes, n-for clauses) goes
// through the expression formatter of python_syntax; its refusals become invariant errors,
// since the template parser accepted the text first.
#include <cstdint>
#include <string>
#include <string_view>

#include "nelvo_template_formatter/format_error.h"
#include "python_syntax/formatter.h"

namespace nelvo_template_formatter {

python_syntax::LineEnding python_line_ending(std::string_view line_ending);

// The expression laid out for `width` columns (saturated to the formatter's 16 bits); its lines
// end with LF.
FormatResult<std::string> format_python_expression(std::string_view expression, std::uint64_t width,
                                                   std::string_view line_ending);

// Characters from `position` up to the next CR or LF, or to the end of `source`.
FormatResult<std::uint64_t> expression_suffix_width(std::string_view source, std::uint64_t position);

// A text the formatter leaves as written: it holds a suppression comment or a string over
// several lines.
bool is_python_left_as_written(std::string_view expression);

// The n-for clause `clause` laid out as the body of a generator, `(None for clause)`, and
// checked to be the same clause with the same comments.
FormatResult<std::string> format_loop_clause(std::string_view clause, std::uint64_t width,
                                             std::string_view line_ending);

// "(None for {clause}{line_ending})": how a loop clause is read as one expression.
std::string loop_clause_wrapper(std::string_view clause, std::string_view line_ending);

}  // namespace nelvo_template_formatter
