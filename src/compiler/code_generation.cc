/*
 * Routes compiled values to the generator for the requested language: Python yields source text,
 * the other listed languages an error message.
 */
#include "compiler/code_generation.h"

#include <string_view>
#include <utility>

#include "compiler/python_code_generation.h"

namespace nelvo_template_parser {

std::expected<std::string, std::string> generate_code(TemplateLanguage language, CompiledValues values) {
  std::string_view refusal;
  switch (language) {
    case TemplateLanguage::python:
      // Moved, not copied: the Python printer owns the values and releases each one once printed.
      return python_generate_code(std::move(values));
    case TemplateLanguage::php:
      refusal = "PHP code generation is not yet implemented";
      break;
    case TemplateLanguage::js:
      refusal = "JavaScript code generation is not yet implemented";
      break;
    case TemplateLanguage::go:
      refusal = "Go code generation is not yet implemented";
      break;
    case TemplateLanguage::rust:
      refusal = "Rust code generation is not yet implemented";
      break;
  }
  // Reached only without a generator; the error owns its copy of the text.
  return std::unexpected(std::string(refusal));
}

}  // namespace nelvo_template_parser
