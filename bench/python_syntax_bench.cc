// Speed of the Python expression parser and printer.
// Usage: python_syntax_bench FILE   FILE holds expressions separated by NUL bytes. Parses all of
// them (then parses and prints all of them) in rounds until half a second has passed, and
// prints the best round of each as: expressions parse_nanoseconds parse_print_nanoseconds
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "python_syntax/parser.h"
#include "python_syntax/printer.h"

namespace {

// The fastest round, in nanoseconds; negative when an expression does not parse.
double best_round(const std::vector<std::string>& expressions, bool print) {
  std::size_t sink = 0;
  const double best = bench::best_seconds([&] {
    for (const std::string& expression : expressions) {
      const auto tree = python_syntax::parse_expression(expression);
      if (!tree) {
        std::fprintf(stderr, "does not parse: %s: %s\n", expression.c_str(), tree.error().description.c_str());
        return false;
      }
      sink += print ? python_syntax::print_expression(*tree).value().size() : tree->nodes.size();
    }
    return true;
  });
  if (sink == 0) std::fprintf(stderr, "nothing parsed\n");
  return best * 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> expressions = bench::read_nul_separated(argv[1]);
  const double parse = best_round(expressions, false);
  const double parse_print = best_round(expressions, true);
  if (parse < 0 || parse_print < 0) return 1;
  std::printf("%zu %.0f %.0f\n", expressions.size(), parse, parse_print);
  return 0;
}
