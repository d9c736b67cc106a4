#pragma once
// Compiled templates printed as Python: the source of a `generate_template()` function.
#include <expected>
#include <string>

#include "template_compiler/compiled_value.h"
#include "template_compiler/compiler.h"

namespace template_compiler {

// "def generate_template():\n    body = [...]\n    return body\n"; never fails.
std::string python_generate_code(CompiledValues values);
// The same source for a template, printed as it compiles; or the compiler's first error.
std::expected<std::string, CompileError> python_compile_template(const Template& record);

// A list as Python source: "[]", or "[a, b,]".
void emit_python_list(std::string& out, const CompiledValues& values);
// One value as Python source (see python_code_generation.cc for the form of each kind).
void emit_python_value(std::string& out, const CompiledValue& value);

}  // namespace template_compiler
