// Recognition throughput of the template grammar.
// Usage: grammar_bench FILE COPIES...   For each count, the file's text repeated that many times is
// recognised from `template` until half a second has passed; prints one line per count:
//   copies bytes megabytes_per_second nodes steps_per_byte
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "template_grammar/grammar.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FILE COPIES...\n", argv[0]);
    return 2;
  }
  const std::string unit = bench::read_file(argv[1]);
  for (int arg = 2; arg < argc; ++arg) {
    const int copies = std::atoi(argv[arg]);
    std::string text;
    for (int i = 0; i < copies; ++i) text += unit;
    std::size_t nodes = 0;
    template_grammar::GrammarStatistics statistics;
    const double best = bench::best_seconds([&] {
      const auto result = template_grammar::grammar_parse(template_grammar::Rule::template_, text, &statistics);
      if (!result) {
        std::fprintf(stderr, "not recognised at %zu: %s\n", result.error().position,
                     template_grammar::grammar_failure_message(result.error()).c_str());
        return false;
      }
      nodes = result->entries().size();
      return true;
    });
    if (best < 0) return 1;
    std::printf("%d %zu %.1f %zu %.2f\n", copies, text.size(), text.size() / best / 1e6, nodes,
                static_cast<double>(statistics.steps) / static_cast<double>(text.size()));
  }
  return 0;
}
