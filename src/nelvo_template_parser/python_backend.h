#pragma once
// The working backend: Python expressions analysed by the safe expression rewriter, and
// compiled templates printed as the source of a `generate_template()` function.
#include <expected>
#include <string>
#include <string_view>

#include "nelvo_template_parser/compiled_value.h"
#include "nelvo_template_parser/language_backend.h"

namespace nelvo_template_parser {

// Usable directly, whatever language a parse selected.
std::expected<ExpressionAnalysis, std::string> python_parse_expression(std::string_view text);
std::expected<LoopVariableAnalysis, std::string> python_extract_loop_variables(std::string_view clause);

// "def generate_template():\n    body = [...]\n    return body\n"; never fails.
std::string python_generate_code(CompiledValues values);

// A list as Python source: "[]", or "[a, b,]".
void emit_python_list(std::string& out, const CompiledValues& values);
// One value as Python source (see python_code_generation.cc for the form of each kind).
void emit_python_value(std::string& out, const CompiledValue& value);

}  // namespace nelvo_template_parser
