// Recognition throughput of the template grammar.
// Usage: grammar_bench FILE COPIES...   For each count, the file's text repeated that many times is
// recognised from `template` until half a second has passed; prints one line per count:
//   copies bytes megabytes_per_second nodes steps_per_byte
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "nelvo_template_parser/grammar.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE COPIES...\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  const std::string unit = contents.str();
  for (int arg = 2; arg < argc; ++arg) {
    const int copies = std::atoi(argv[arg]);
    std::string text;
    for (int i = 0; i < copies; ++i) text += unit;
    using Clock = std::chrono::steady_clock;
    double best = 1e300;
    std::size_t nodes = 0;
    nelvo_template_parser::GrammarStatistics statistics;
    const auto began = Clock::now();
    for (int run = 0; run < 3 || Clock::now() - began < std::chrono::milliseconds(500); ++run) {
      const auto start = Clock::now();
      const auto result = nelvo_template_parser::grammar_parse(nelvo_template_parser::Rule::template_, text, &statistics);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!result) {
        std::fprintf(stderr, "not recognised at %zu: %s\n", result.error().position,
                     nelvo_template_parser::grammar_failure_message(result.error()).c_str());
        return 1;
      }
      nodes = result->entries().size();
      best = std::min(best, seconds);
    }
    std::printf("%d %zu %.1f %zu %.2f\n", copies, text.size(), text.size() / best / 1e6, nodes,
                static_cast<double>(statistics.steps) / static_cast<double>(text.size()));
  }
  return 0;
}
