#pragma once
// INTERIM (until the compiler's backends land): the analysis half of the Python backend.
#include <expected>
#include <string>
#include <string_view>

#include "nelvo_template_parser/language_backend.h"

namespace nelvo_template_parser {

// Usable directly, whatever language a parse selected.
std::expected<ExpressionAnalysis, std::string> python_parse_expression(std::string_view text);
std::expected<LoopVariableAnalysis, std::string> python_extract_loop_variables(std::string_view clause);

}  // namespace nelvo_template_parser
