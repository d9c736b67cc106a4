#include "component_analysis/browser_source.h"

#include <algorithm>
#include <tuple>

#include "javascript_syntax/module_analysis.h"

namespace component_analysis {
namespace {

// The analysed text is `prefix + input + suffix`, a module.
struct Wrapper {
  std::string_view mode;
  std::string_view prefix;
  std::string_view suffix;
};

constexpr Wrapper kWrappers[] = {
    {"expression", "async function __nelvo_browser_expression__() { return (\n", "\n); }"},
    {"statement", "async function __nelvo_browser_expression__() {\n", "\n}"},
};

const Wrapper& wrapper_of(BrowserMode mode) { return kWrappers[mode == BrowserMode::expression ? 0 : 1]; }

}  // namespace

std::optional<BrowserMode> browser_mode_named(std::string_view name) {
  if (name == kWrappers[0].mode) return BrowserMode::expression;
  if (name == kWrappers[1].mode) return BrowserMode::statement;
  return std::nullopt;
}

BrowserAnalysis analyze_browser_source(std::string_view input, BrowserMode mode) {
  const Wrapper& wrapper = wrapper_of(mode);
  std::string text;
  text.reserve(wrapper.prefix.size() + input.size() + wrapper.suffix.size());
  text.append(wrapper.prefix).append(input).append(wrapper.suffix);
  BrowserAnalysis result;
  javascript_syntax::ParsedModule module = javascript_syntax::parse_module(text);
  if (!module.syntax_errors().empty()) return result;
  javascript_syntax::SemanticModel model = javascript_syntax::build_semantic_model(module);
  if (!model.errors.empty()) return result;
  const auto offset = static_cast<std::uint32_t>(wrapper.prefix.size());
  const auto length = static_cast<std::uint32_t>(input.size());
  const javascript_syntax::Tree& tree = module.tree();
  for (const javascript_syntax::Reference& reference : model.scoping.references) {
    bool free = reference.symbol == javascript_syntax::kNoSymbol;
    if (!free) {
      // The wrapper's own `arguments` is not the input's: there it is a free name.
      const javascript_syntax::Symbol& symbol = model.scoping.symbols[reference.symbol];
      free = symbol.implicit_arguments && symbol.span.start == 0;
    }
    const javascript_syntax::Span& span = reference.span;
    if (!free || span.start >= span.end || span.start < offset || span.end > offset + length) continue;
    result.references.push_back({std::string(tree.names[reference.name]), span.start - offset, span.end - offset});
  }
  std::sort(result.references.begin(), result.references.end(), [](const FreeReference& a, const FreeReference& b) {
    return std::tie(a.start, a.end, a.name) < std::tie(b.start, b.end, b.name);
  });
  result.ok = true;
  return result;
}

}  // namespace component_analysis
