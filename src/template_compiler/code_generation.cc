/*
 * Decides by language whether a template is printed as Python or refused. Both entry points ask
 * the same function, whose empty answer means go ahead. One takes values already compiled and
 * refuses without reading them; the other compiles the tree itself, and for a refused language
 * still runs the compiler into a sink that drops everything, so an error in the template is
 * returned ahead of the refusal.
 */
#include "template_compiler/code_generation.h"

#include <string_view>
#include <utility>

#include "template_compiler/python_code_generation.h"

namespace template_compiler {
namespace {

// Absent for Python, the language that generates code; the refusal of any other.
std::string_view refusal_of(TemplateLanguage language) {
  switch (language) {
    case TemplateLanguage::python:
      return {};
    case TemplateLanguage::php:
      return "PHP code generation is not yet implemented";
    case TemplateLanguage::js:
      return "JavaScript code generation is not yet implemented";
    case TemplateLanguage::go:
      return "Go code generation is not yet implemented";
    case TemplateLanguage::rust:
      return "Rust code generation is not yet implemented";
  }
  // Reached only by a value outside the enumerators, which then counts as not refused.
  return {};
}

// Receives values and keeps nothing: a language that refuses still reports the compiler's
// errors first.
class DiscardingSink final : public ValueSink {
 public:
  void raw(std::string_view) override {}
  void escaped(std::string_view) override {}
  void plain(std::string_view) override {}
  void uint(std::uint64_t) override {}
  void boolean(bool) override {}
  void open(ContainerKind, std::string_view) override {}
  void close() override {}
  void literal(std::string_view) override {}
};

}  // namespace

std::expected<std::string, std::string> generate_code(TemplateLanguage language, CompiledValues values) {
  if (std::string_view refusal = refusal_of(language); !refusal.empty()) return std::unexpected(std::string(refusal));
  return python_generate_code(std::move(values));
}

std::expected<std::string, CompileError> compile_template_code(TemplateLanguage language, const Template& record) {
  std::string_view refusal = refusal_of(language);
  if (refusal.empty()) return python_compile_template(record);
  DiscardingSink sink;
  // Run only for its errors: one found here keeps its own kind, Value or Syntax, whereas the
  // refusal below is a Value error.
  if (auto compiled = compile_template_into(record, sink); !compiled) return std::unexpected(std::move(compiled.error()));
  return std::unexpected(CompileError{CompileErrorKind::Value, std::string(refusal)});
}

}  // namespace template_compiler
