// The template parser alone, without the Python objects: grammar, conversion, checks, and
// the destruction of the tree.
// Usage: parse_template_bench FILE...   Each file is parsed until half a second has passed (at
// least three times); prints one line per file:
//   bytes best_milliseconds megabytes_per_second
#include <cstdio>
#include <optional>
#include <string>

#include "bench_support.h"
#include "template_parser/template_parser.h"

int main(int argc, char** argv) {
  return bench::for_each_file(argc, argv, [](const char* path, const std::string& text) {
    const double best = bench::best_seconds([&] {
      if (template_parser::parse_template_source(text, std::nullopt, nullptr)) return true;
      std::fprintf(stderr, "%s: not parsed\n", path);
      return false;
    });
    if (best < 0) return false;
    std::printf("%zu %.3f %.1f\n", text.size(), best * 1e3, text.size() / best / 1e6);
    return true;
  });
}
