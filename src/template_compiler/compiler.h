#pragma once
// The template compiler: a parsed template becomes the list of values that a language
// backend prints as the template's generated code (for Python, the body of
// `generate_template()`). The compiler never looks at the expression language.
#include <cstdint>
#include <expected>
#include <string>

#include "template_compiler/compiled_value.h"
#include "template_compiler/value_sink.h"
#include "template_tree/syntax_tree.h"

namespace template_compiler {

using template_tree::Template;

// compile_template raises ValueError for `Value` and SyntaxError for `Syntax`.
enum class CompileErrorKind : std::uint8_t { Value, Syntax };

struct CompileError {
  CompileErrorKind kind = CompileErrorKind::Value;
  std::string message;
  bool operator==(const CompileError&) const = default;
};

// The top-level values of `record`, in document order, with adjacent literals merged; or the
// first error met. The tree is read where it is and left as it is (the values copy what they
// hold); trees of any depth are compiled without recursion.
std::expected<CompiledValues, CompileError> compile_template_ast(const Template& record);

// The same values written into `sink` as they are made, in the order they are printed, rather
// than held as a tree; on an error, what was written so far is to be dropped.
std::expected<void, CompileError> compile_template_into(const Template& record, ValueSink& sink);

}  // namespace template_compiler
