// INTERIM: see language_backend.h.
#include "nelvo_template_parser/language_backend.h"

namespace nelvo_template_parser {
namespace {

// Stateless adapter that forwards both calls to the free python_ functions, so the same analysis
// is reachable with or without a backend object.
class PythonBackend final : public LanguageBackend {
 public:
  std::expected<ExpressionAnalysis, std::string> parse_expression(std::string_view text) const override {
    return python_parse_expression(text);
  }
  std::expected<LoopVariableAnalysis, std::string> extract_loop_variables(std::string_view text) const override {
    return python_extract_loop_variables(text);
  }
};

// Ignores the text it is given and answers each call with its own fixed message in the error side
// of the result. Callers therefore meet an unsupported language through the same path as a parse
// error.
class RefusingBackend final : public LanguageBackend {
 public:
  RefusingBackend(const char* expression, const char* loop) : expression_(expression), loop_(loop) {}
  std::expected<ExpressionAnalysis, std::string> parse_expression(std::string_view) const override {
    return std::unexpected(std::string(expression_));
  }
  std::expected<LoopVariableAnalysis, std::string> extract_loop_variables(std::string_view) const override {
    return std::unexpected(std::string(loop_));
  }

 private:
  // Both pointers are kept, not copied, so the strings must outlive the object;
  // make_language_backend passes literals, which last for the whole program. Each call copies the
  // message into a new std::string for its caller.
  const char* expression_;
  const char* loop_;
};

}  // namespace

// Every call builds a new object. The switch has no default label, which lets compilers warn when
// an enumerator is added without a case.
std::shared_ptr<const LanguageBackend> make_language_backend(TemplateLanguage language) {
  switch (language) {
    case TemplateLanguage::python: return std::make_shared<PythonBackend>();
    case TemplateLanguage::php:
      return std::make_shared<RefusingBackend>("PHP expression parsing is not yet implemented",
                                               "PHP foreach loop variable extraction is not yet implemented");
    case TemplateLanguage::js:
      return std::make_shared<RefusingBackend>("JavaScript/TypeScript expression parsing is not yet implemented",
                                               "JavaScript for-loop variable extraction is not yet implemented");
    case TemplateLanguage::go:
      return std::make_shared<RefusingBackend>(
          "Go expression parsing is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw Go code.",
          "Go for-loop variable extraction is not yet implemented. Expressions use Expr or CEL-Go syntax, not raw "
          "Go code.");
    case TemplateLanguage::rust:
      return std::make_shared<RefusingBackend>(
          "Rust expression parsing is not yet implemented. Expressions use CEL-Rust, fasteval, or evalexpr syntax, "
          "not raw Rust code.",
          "Rust for-loop variable extraction is not yet implemented. Expressions use CEL-Rust, fasteval, or "
          "evalexpr syntax, not raw Rust code.");
  }
  // Reached only by a value outside the enumerators, such as a cast of 9, and treats it as Python.
  return std::make_shared<PythonBackend>();
}

}  // namespace nelvo_template_parser
