// The template parser alone, without the Python objects: grammar, conversion, checks, and
// the destruction of the tree.
// Usage: parse_template_bench FILE...   Each file is parsed until half a second has passed (at
// least three times); prints one line per file:
//   bytes best_milliseconds megabytes_per_second
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "nelvo_template_parser/template_parser.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  for (int arg = 1; arg < argc; ++arg) {
    std::ifstream file(argv[arg], std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    const auto began = Clock::now();
    for (int run = 0; run < 3 || Clock::now() - began < std::chrono::milliseconds(500); ++run) {
      const auto start = Clock::now();
      {
        const auto parsed = nelvo_template_parser::parse_template_source(text, std::nullopt, nullptr);
        if (!parsed) {
          std::fprintf(stderr, "%s: not parsed\n", argv[arg]);
          return 1;
        }
      }
      best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("%zu %.3f %.1f\n", text.size(), best * 1e3, text.size() / best / 1e6);
  }
  return 0;
}
