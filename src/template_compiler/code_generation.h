#pragma once
// The generated source of a compiled template, printed in its expression language.
#include <expected>
#include <string>

#include "template_compiler/compiled_value.h"
#include "template_compiler/compiler.h"
#include "template_language/template_language.h"

namespace template_compiler {

using template_language::TemplateLanguage;

// The complete generated source of a template from its top-level compiled values. Python
// works; php, js, go and rust are accepted by name and refuse with a fixed message.
std::expected<std::string, std::string> generate_code(TemplateLanguage language, CompiledValues values);

// The generated source of `record`, compiled and printed in one pass without the value tree;
// the compiler's first error, else a language's refusal as a `Value` error.
std::expected<std::string, CompileError> compile_template_code(TemplateLanguage language, const Template& record);

}  // namespace template_compiler
