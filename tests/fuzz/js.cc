// The JavaScript analyses' path: a text as a browser expression, as a browser statement list and
// as a component module, the calls behind the four entry points.
#include "component_analysis/browser_source.h"
#include "component_analysis/component_source.h"
#include "fuzz/fuzz_support.h"

namespace {

void check_references(const component_analysis::FreeReferences& free, std::size_t size) {
  for (const auto& reference : free.references) {
    if (reference.start > reference.end || reference.end > size) fuzz::broken("a reference outside the input");
    if (reference.name >= free.names.size()) fuzz::broken("a reference to no name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = fuzz::python_text(data, size);
  if (!text) return -1;
  for (auto mode : {component_analysis::BrowserMode::expression, component_analysis::BrowserMode::statement}) {
    auto analysis = component_analysis::analyze_browser_source(*text, mode);
    if (!analysis) continue;  // nested deeper than the fuzzer's stack reads
    if (!analysis->ok && !analysis->free.references.empty()) fuzz::broken("references of a refused text");
    check_references(analysis->free, size);
  }
  auto facts = component_analysis::analyze_component_js(*text);
  if (!facts) return 0;
  if (!facts->ok && (!facts->free_references.references.empty() || !facts->scope_writes.empty())) {
    fuzz::broken("facts of a refused text");
  }
  check_references(facts->free_references, size);
  return 0;
}
