#include "component_analysis/browser_source.h"

#include <algorithm>
#include <tuple>

#include "javascript_syntax/module_analysis.h"

namespace component_analysis {
namespace {

// The analysed text is `prefix + input + suffix`, a module. The same text reads as the body of
// the wrapper function with the function left out: `open + input + close`, parsed as an async
// function body. When that shorter text is valid, the wrapped one is valid with the same
// scopes (the wrapper adds only its own name and its `arguments`, both free for the input), and
// the grammar has a third less to read for a typical directive. Only when it is not valid (an
// input that closes the wrapper early, or bad code) is the wrapped text analysed.
struct Wrapper {
  std::string_view mode;
  std::string_view prefix;
  std::string_view suffix;
  std::string_view open;
  std::string_view close;
};

constexpr std::string_view kWrapperName = "__nelvo_browser_expression__";

constexpr Wrapper kWrappers[] = {
    {"expression", "async function __nelvo_browser_expression__() { return (\n", "\n); }", "(\n", "\n)"},
    {"statement", "async function __nelvo_browser_expression__() {\n", "\n}", "\n", "\n"},
};

const Wrapper& wrapper_of(BrowserMode mode) { return kWrappers[mode == BrowserMode::expression ? 0 : 1]; }

std::string surround(std::string_view before, std::string_view input, std::string_view after) {
  std::string text;
  text.reserve(before.size() + input.size() + after.size());
  text.append(before).append(input).append(after);
  return text;
}

// The free references of an analysed text that lie inside the input, which starts at byte
// `offset`; `wrapped` says whether the text holds the wrapper function itself.
std::optional<std::vector<FreeReference>> free_references(std::string_view text, javascript_syntax::Goal goal,
                                                          std::uint32_t offset, std::uint32_t length, bool wrapped) {
  javascript_syntax::ParsedModule module = javascript_syntax::parse_module(text, goal);
  if (!module.syntax_errors().empty()) return std::nullopt;
  javascript_syntax::SemanticModel model = javascript_syntax::build_semantic_model(module);
  if (!model.errors.empty()) return std::nullopt;
  std::vector<FreeReference> references;
  for (const javascript_syntax::Reference& reference : model.scoping.references) {
    bool free = reference.symbol == javascript_syntax::kNoSymbol;
    if (wrapped && !free) {
      // The wrapper's own `arguments` is not the input's: there it is a free name.
      const javascript_syntax::Symbol& symbol = model.scoping.symbols[reference.symbol];
      free = symbol.implicit_arguments && symbol.span.start == 0;
    }
    // Without the wrapper, its name is the one outer binding the input may reach.
    if (!wrapped && free && reference.name == kWrapperName) free = false;
    const javascript_syntax::Span& span = reference.span;
    if (!free || span.start >= span.end || span.start < offset || span.end > offset + length) continue;
    references.push_back({reference.name, span.start - offset, span.end - offset});
  }
  return references;
}

}  // namespace

std::optional<BrowserMode> browser_mode_named(std::string_view name) {
  if (name == kWrappers[0].mode) return BrowserMode::expression;
  if (name == kWrappers[1].mode) return BrowserMode::statement;
  return std::nullopt;
}

BrowserAnalysis analyze_browser_source(std::string_view input, BrowserMode mode) {
  const Wrapper& wrapper = wrapper_of(mode);
  const auto length = static_cast<std::uint32_t>(input.size());
  std::string body = surround(wrapper.open, input, wrapper.close);
  auto references = free_references(body, javascript_syntax::Goal::async_function_body,
                                    static_cast<std::uint32_t>(wrapper.open.size()), length, false);
  if (!references) {
    std::string wrapped = surround(wrapper.prefix, input, wrapper.suffix);
    references = free_references(wrapped, javascript_syntax::Goal::module,
                                 static_cast<std::uint32_t>(wrapper.prefix.size()), length, true);
  }
  BrowserAnalysis result;
  if (!references) return result;
  result.references = std::move(*references);
  std::sort(result.references.begin(), result.references.end(), [](const FreeReference& a, const FreeReference& b) {
    return std::tie(a.start, a.end, a.name) < std::tie(b.start, b.end, b.name);
  });
  result.ok = true;
  return result;
}

}  // namespace component_analysis
