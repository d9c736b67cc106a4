// Where the time of analyze_browser_source goes, on the path a valid input takes (the input read
// as the wrapper's body): the grammar alone, the parse with the flat tree and its checks, the
// semantic model, and the whole analysis. Reads records "mode<TAB>input" separated by NUL bytes;
// prints microseconds per input for each stage.
#include <tree_sitter/api.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "component_analysis/browser_source.h"
#include "javascript_syntax/module_analysis.h"

extern "C" const TSLanguage* tree_sitter_javascript(void);

constexpr auto kBody = javascript_syntax::Goal::async_function_body;

namespace {

struct Input {
  component_analysis::BrowserMode mode;
  std::string input;
  std::string body;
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
    std::string body = expression ? "(\n" + input + "\n)" : "\n" + input + "\n";
    inputs.push_back({expression ? component_analysis::BrowserMode::expression : component_analysis::BrowserMode::statement,
                      input, body});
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
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_javascript());
  double grammar = bench::best_seconds([&] {
    for (const Input& input : inputs) {
      TSTree* tree = ts_parser_parse_string(parser, nullptr, input.body.data(), static_cast<std::uint32_t>(input.body.size()));
      ts_tree_delete(tree);
    }
    return true;
  });
  ts_parser_delete(parser);
  double parsed = bench::best_seconds([&] {
    for (const Input& input : inputs) {
      if (javascript_syntax::parse_module(input.body, kBody).text().empty()) return false;
    }
    return true;
  });
  double semantic = bench::best_seconds([&] {
    for (const Input& input : inputs) {
      auto module = javascript_syntax::parse_module(input.body, kBody);
      if (module.syntax_errors().empty() && !javascript_syntax::build_semantic_model(module).errors.empty()) return true;
    }
    return true;
  });
  double whole = bench::best_seconds([&] {
    for (const Input& input : inputs) component_analysis::analyze_browser_source(input.input, input.mode);
    return true;
  });
  double per = 1e6 / static_cast<double>(inputs.size());
  std::printf("grammar %.3f\nparse_module %.3f\nsemantic_model %.3f\nanalysis %.3f\n", grammar * per, parsed * per,
              semantic * per, whole * per);
  return 0;
}
