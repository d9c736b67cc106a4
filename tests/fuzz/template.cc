// parse_template and compile_template: template source to a checked tree, then to Python code.
#include "fuzz/fuzz_support.h"
#include "template_compiler/code_generation.h"
#include "template_parser/template_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::python_text(data, size);
  if (!text) return -1;
  auto parsed = template_parser::parse_template_source(*text, std::nullopt, nullptr);
  if (parsed) (void)template_compiler::compile_template_code(template_language::TemplateLanguage::python, *parsed);
  return 0;
}
