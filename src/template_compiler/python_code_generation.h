#pragma once
// Compiled templates printed as Python: the source of a `generate_template()` function.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "template_compiler/compiled_value.h"
#include "template_compiler/compiler.h"

namespace template_compiler {

// Brackets nest at most this deep in generated code: CPython's tokenizer stops at 200, and its
// parser spends about 2 KiB of the compiling thread's stack on each (without a check: past the
// stack's end it crashes), so the code compiles with room to spare on a thread of 128 KiB.
inline constexpr std::size_t kMostNestedBrackets = 48;

// "def generate_template():\n    body = [...]\n    return body\n"; never fails. A body nested
// deeper than `most_nested` is built in statements (see python_statements).
std::string python_generate_code(CompiledValues values, std::size_t most_nested = kMostNestedBrackets);
// The same source for a template, printed as it compiles; or the compiler's first error.
std::expected<std::string, CompileError> python_compile_template(const Template& record,
                                                                 std::size_t most_nested = kMostNestedBrackets);

// `function`, generated with its body in one expression, written again with the body built in
// assignments to local names `_n1`, `_n2`, ..., each nested at most `most_nested` deep, that
// make the same calls with the same arguments in the same order, and then `body`'s.
std::string python_statements(std::string_view function, std::size_t most_nested);

// A list as Python source: "[]", or "[a, b,]".
void emit_python_list(std::string& out, const CompiledValues& values);
// One value as Python source (see python_code_generation.cc for the form of each kind).
void emit_python_value(std::string& out, const CompiledValue& value);

}  // namespace template_compiler
