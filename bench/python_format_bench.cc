// Speed of the Python expression formatter.
// Usage: python_format_bench FILE   FILE holds expressions separated by NUL bytes. Formats all of
// them at width 98 in rounds until half a second has passed, and prints the best round as:
// expressions nanoseconds
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "python_syntax/formatter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> expressions = bench::read_nul_separated(argv[1]);
  std::size_t sink = 0;
  const double best = bench::best_seconds([&] {
    for (const std::string& text : expressions) {
      const auto result = python_syntax::format_expression(text, 98, python_syntax::LineEnding::Lf);
      if (!result) {
        std::fprintf(stderr, "refused at step %d: %s: %s\n", static_cast<int>(result.error().step), text.c_str(),
                     result.error().detail.c_str());
        return false;
      }
      sink += result->size();
    }
    return true;
  });
  if (best < 0 || sink == 0) return 1;
  std::printf("%zu %.0f\n", expressions.size(), best * 1e9);
  return 0;
}
