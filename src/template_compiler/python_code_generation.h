#pragma once
// Compiled templates printed as Python: the source of a `generate_template()` function.
#include <cstddef>
#include <expected>
#include <string>

#include "template_compiler/compiled_value.h"
#include "template_compiler/compiler.h"

namespace template_compiler {

// Brackets nest at most this deep in generated code: CPython's tokenizer stops at 200, and its
// parser spends about 2 KB of the compiling thread's stack on each, so 64 compile on a thread of
// 128 KB.
inline constexpr std::size_t kMostNestedBrackets = 64;

// "def generate_template():\n    body = [...]\n    return body\n"; never fails. A body nested
// deeper than `most_nested` is built in statements (see append_python_body).
std::string python_generate_code(CompiledValues values, std::size_t most_nested = kMostNestedBrackets);
// The same source for a template, printed as it compiles; or the compiler's first error.
std::expected<std::string, CompileError> python_compile_template(const Template& record,
                                                                 std::size_t most_nested = kMostNestedBrackets);

// The statements of generate_template() that make `body` (a list): "    body = [...]\n" when its
// brackets nest at most `most_nested` deep; otherwise assignments to local names `_n1`, `_n2`,
// ..., each nested no deeper, making the same calls in the same order, and then `body`'s.
void append_python_body(std::string& out, const CompiledValue& body, std::size_t most_nested);

// A list as Python source: "[]", or "[a, b,]".
void emit_python_list(std::string& out, const CompiledValues& values);
// One value as Python source (see python_code_generation.cc for the form of each kind).
void emit_python_value(std::string& out, const CompiledValue& value);

}  // namespace template_compiler
