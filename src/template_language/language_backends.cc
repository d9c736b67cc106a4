// The backend of each language: Python works; php, js, go and rust are accepted by name and
// refuse every operation with a fixed message.
#include <array>

#include "template_language/language_backend.h"
#include "template_language/python_backend.h"

namespace template_language {
namespace {

class PythonBackend final : public LanguageBackend {
 public:
  std::expected<ExpressionAnalysis, BackendRefusal> parse_expression(
      std::string_view text, const python_syntax::HostPython& host) const override {
    return python_parse_expression(text, host);
  }
  std::expected<LoopVariableAnalysis, BackendRefusal> extract_loop_variables(
      std::string_view clause, const python_syntax::HostPython& host) const override {
    return python_extract_loop_variables(clause, host);
  }
};

// The two refusals of a language that is not implemented, in operation order.
struct Refusals {
  std::string_view parse_expression;
  std::string_view extract_loop_variables;
};

constexpr Refusals kPhpRefusals = {
    "PHP expression parsing is not yet implemented",
    "PHP foreach loop variable extraction is not yet implemented",
};
constexpr Refusals kJsRefusals = {
    "JavaScript/TypeScript expression parsing is not yet implemented",
    "JavaScript for-loop variable extraction is not yet implemented",
};
constexpr Refusals kGoRefusals = {
    "Go expression parsing is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw Go code.",
    "Go for-loop variable extraction is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw Go code.",
};
constexpr Refusals kRustRefusals = {
    "Rust expression parsing is not yet implemented. Expressions use CEL-Rust, fasteval, or evalexpr syntax, not "
    "raw Rust code.",
    "Rust for-loop variable extraction is not yet implemented. Expressions use CEL-Rust, fasteval, or evalexpr "
    "syntax, not raw Rust code.",
};

class RefusingBackend final : public LanguageBackend {
 public:
  explicit constexpr RefusingBackend(const Refusals& refusals) : refusals_(refusals) {}

  std::expected<ExpressionAnalysis, BackendRefusal> parse_expression(std::string_view,
                                                                  const python_syntax::HostPython&) const override {
    return std::unexpected(BackendRefusal{std::string(refusals_.parse_expression)});
  }
  std::expected<LoopVariableAnalysis, BackendRefusal> extract_loop_variables(
      std::string_view, const python_syntax::HostPython&) const override {
    return std::unexpected(BackendRefusal{std::string(refusals_.extract_loop_variables)});
  }

 private:
  const Refusals& refusals_;
};

}  // namespace

// Backends hold no state: built once under the compiler's one-time guard, then shared by every
// thread, and never destroyed, as threads may still use them while the process exits.
const LanguageBackend& make_language_backend(TemplateLanguage language) {
  static const PythonBackend& python = *new PythonBackend;
  static const RefusingBackend& php = *new RefusingBackend(kPhpRefusals);
  static const RefusingBackend& js = *new RefusingBackend(kJsRefusals);
  static const RefusingBackend& go = *new RefusingBackend(kGoRefusals);
  static const RefusingBackend& rust = *new RefusingBackend(kRustRefusals);
  switch (language) {
    case TemplateLanguage::php:
      return php;
    case TemplateLanguage::js:
      return js;
    case TemplateLanguage::go:
      return go;
    case TemplateLanguage::rust:
      return rust;
    case TemplateLanguage::python:
      break;
  }
  return python;
}

}  // namespace template_language
