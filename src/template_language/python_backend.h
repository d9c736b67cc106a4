#pragma once
// The working backend: Python expressions analysed by the safe expression rewriter.
#include <expected>
#include <string>
#include <string_view>

#include "template_language/language_backend.h"

namespace template_language {

// Usable directly, whatever language a parse selected.
std::expected<ExpressionAnalysis, std::string> python_parse_expression(std::string_view text);
std::expected<LoopVariableAnalysis, std::string> python_extract_loop_variables(std::string_view clause);

}  // namespace template_language
