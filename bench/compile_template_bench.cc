// The template compiler alone, without the Python objects: each file is parsed once, then the
// steps of compile_template are timed on the parsed tree: the compilation (which reads the tree
// in place) and the printing of the generated code, done in one pass.
// Usage: compile_template_bench FILE...   Each file is compiled until half a second has passed
// (at least three times); prints one line per file:
//   bytes best_milliseconds
#include <cstdio>
#include <optional>
#include <string>

#include "bench_support.h"
#include "template_compiler/code_generation.h"
#include "template_parser/template_parser.h"

int main(int argc, char** argv) {
  return bench::for_each_file(argc, argv, [](const char* path, const std::string& text) {
    const auto parsed = template_parser::parse_template_source(text, std::nullopt, nullptr);
    if (!parsed) {
      std::fprintf(stderr, "%s: not parsed\n", path);
      return false;
    }
    const double best = bench::best_seconds([&] {
      auto source = template_compiler::compile_template_code(template_language::TemplateLanguage::python, *parsed);
      if (!source) {
        std::fprintf(stderr, "%s: not compiled: %s\n", path, source.error().message.c_str());
        return false;
      }
      return true;
    });
    if (best < 0) return false;
    std::printf("%zu %.3f\n", text.size(), best * 1e3);
    return true;
  });
}
