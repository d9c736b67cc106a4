// Where the time of analyze_browser_source goes, on the wrapped text a valid input is analysed
// as: the scanner alone (every token, `/` read as division), the parse into the tree, the
// semantic model, and the whole analysis. Reads records "mode<TAB>input" separated by NUL bytes;
// prints microseconds per input for each stage (the first under the name `grammar`).
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "component_analysis/browser_source.h"
#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/scanner/scanner.h"

namespace {

struct Input {
  component_analysis::BrowserMode mode;
  std::string input;
  std::string wrapped;
};

std::vector<Input> read_inputs(const std::string& records) {
  std::vector<Input> inputs;
  std::size_t at = 0;
  while (at < records.size()) {
    std::size_t end = records.find('\0', at);
    if (end == std::string::npos) end = records.size();
    std::string record = records.substr(at, end - at);
    at = end + 1;
    std::size_t tab = record.find('\t');
    if (tab == std::string::npos) continue;
    bool expression = record.substr(0, tab) == "expression";
    std::string input = record.substr(tab + 1);
    std::string wrapped = expression ? "async function __nelvo_browser_expression__() { return (\n" + input + "\n); }"
                                     : "async function __nelvo_browser_expression__() {\n" + input + "\n}";
    inputs.push_back({expression ? component_analysis::BrowserMode::expression : component_analysis::BrowserMode::statement,
                      input, wrapped});
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: js_analysis_bench RECORDS\n");
    return 2;
  }
  std::vector<Input> inputs = read_inputs(bench::read_file(argv[1]));
  if (inputs.empty()) return 2;
  double scanned = bench::best_seconds([&] {
    std::size_t tokens = 0;
    for (const Input& input : inputs) {
      javascript_syntax::FirstError error;
      javascript_syntax::DecodedNames decoded;
      javascript_syntax::Scanner scanner(input.wrapped, error, decoded);
      while (scanner.next().kind != javascript_syntax::TokenKind::end) ++tokens;
    }
    return tokens > 0;
  });
  double parsed = bench::best_seconds([&] {
    for (const Input& input : inputs) {
      if (javascript_syntax::parse_module(input.wrapped).text().empty()) return false;
    }
    return true;
  });
  double semantic = bench::best_seconds([&] {
    for (const Input& input : inputs) {
      auto module = javascript_syntax::parse_module(input.wrapped);
      if (module.errors().empty() && !javascript_syntax::build_semantic_model(module).errors.empty()) return true;
    }
    return true;
  });
  double whole = bench::best_seconds([&] {
    for (const Input& input : inputs) component_analysis::analyze_browser_source(input.input, input.mode);
    return true;
  });
  double per = 1e6 / static_cast<double>(inputs.size());
  std::printf("grammar %.3f\nparse_module %.3f\nsemantic_model %.3f\nanalysis %.3f\n", scanned * per, parsed * per,
              semantic * per, whole * per);
  return 0;
}
