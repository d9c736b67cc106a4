#pragma once
// The working backend: Python expressions analysed by the safe expression rewriter.
#include <expected>
#include <string>
#include <string_view>

#include "template_language/language_backend.h"

namespace template_language {

// Usable directly, whatever language a parse selected. What `host` cannot compile is refused
// (see python_safe_eval::rewrite_expression_source), the loop targets of a clause included.
std::expected<ExpressionAnalysis, BackendRefusal> python_parse_expression(
    std::string_view text, const python_syntax::HostPython& host = python_syntax::HostPython{});
std::expected<LoopVariableAnalysis, BackendRefusal> python_extract_loop_variables(
    std::string_view clause, const python_syntax::HostPython& host = python_syntax::HostPython{});

}  // namespace template_language
