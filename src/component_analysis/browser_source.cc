#include "component_analysis/browser_source.h"

#include <algorithm>
#include <tuple>

#include "javascript_syntax/module_analysis.h"

namespace component_analysis {
namespace {

// The analysed text is `prefix + input + suffix`, a module. The input alone reads the same as
// the wrapper's body (or as the expression it returns), with the wrapper left out: when it is
// valid so, the wrapped text is valid with the same scopes (the wrapper adds only its own name
// and its `arguments`, both free for the input), and there is neither a copy to make nor a
// wrapper to read. Only when it is not (an input that closes the wrapper early, or bad code) is
// the wrapped text analysed.
struct Wrapper {
  std::string_view mode;
  std::string_view prefix;
  std::string_view suffix;
  javascript_syntax::Goal goal;
};

constexpr std::string_view kWrapperName = "__nelvo_browser_expression__";

constexpr Wrapper kWrappers[] = {
    {"expression", "async function __nelvo_browser_expression__() { return (\n", "\n); }",
     javascript_syntax::Goal::returned_expression},
    {"statement", "async function __nelvo_browser_expression__() {\n", "\n}", javascript_syntax::Goal::async_function_body},
};

const Wrapper& wrapper_of(BrowserMode mode) { return kWrappers[mode == BrowserMode::expression ? 0 : 1]; }

// The free references of an analysed text that lie inside the input, which starts at byte
// `offset`; the goal says whether the text holds the wrapper function itself. False when the text
// does not parse or breaks an early rule.
std::expected<bool, TooDeepForStack> collect_free_references(std::string_view text, javascript_syntax::Goal goal,
                                                             std::uint32_t offset, std::uint32_t length,
                                                             FreeReferences& out) {
  javascript_syntax::ParsedModule module = javascript_syntax::parse_module(text, goal);
  if (module.refused_for_stack()) return std::unexpected(TooDeepForStack{module.errors().front().message});
  if (!module.errors().empty()) return false;
  javascript_syntax::SemanticModel model = javascript_syntax::build_semantic_model(module);
  if (!model.errors.empty()) return false;
  const javascript_syntax::Tree& tree = module.tree();
  bool wrapped = goal == javascript_syntax::Goal::module;
  std::vector<std::uint32_t> listed(tree.names.size(), javascript_syntax::kNone);  // by the tree's name
  for (const javascript_syntax::Reference& reference : model.scoping.references) {
    bool free = reference.symbol == javascript_syntax::kNoSymbol;
    if (!free && wrapped) {
      // The wrapper's own `arguments` is not the input's: there it is a free name.
      const javascript_syntax::Symbol& symbol = model.scoping.symbols[reference.symbol];
      free = symbol.implicit_arguments && symbol.span.start == 0;
    }
    std::string_view name = tree.names[reference.name];
    // Without the wrapper, its name is the one outer binding the input may reach.
    if (!wrapped && free && name == kWrapperName) free = false;
    const javascript_syntax::Span& span = reference.span;
    if (!free || span.start >= span.end || span.start < offset || span.end > offset + length) continue;
    if (listed[reference.name] == javascript_syntax::kNone) {
      listed[reference.name] = static_cast<std::uint32_t>(out.names.size());
      out.names.emplace_back(name);
    }
    out.references.push_back({listed[reference.name], span.start - offset, span.end - offset});
  }
  return true;
}

}  // namespace

void sort_free_references(FreeReferences& free) {
  const std::vector<std::string>& names = free.names;
  std::sort(free.references.begin(), free.references.end(), [&](const FreeReference& a, const FreeReference& b) {
    if (a.start != b.start || a.end != b.end) return std::tie(a.start, a.end) < std::tie(b.start, b.end);
    return names[a.name] < names[b.name];
  });
  free.references.erase(std::unique(free.references.begin(), free.references.end()), free.references.end());
}

std::optional<BrowserMode> browser_mode_named(std::string_view name) {
  if (name == kWrappers[0].mode) return BrowserMode::expression;
  if (name == kWrappers[1].mode) return BrowserMode::statement;
  return std::nullopt;
}

std::expected<BrowserAnalysis, TooDeepForStack> analyze_browser_source(std::string_view input, BrowserMode mode) {
  const Wrapper& wrapper = wrapper_of(mode);
  const auto length = static_cast<std::uint32_t>(input.size());
  BrowserAnalysis result;
  auto ok = collect_free_references(input, wrapper.goal, 0, length, result.free);
  if (ok && !*ok) {
    result.free = {};
    std::string wrapped;
    wrapped.reserve(wrapper.prefix.size() + input.size() + wrapper.suffix.size());
    wrapped.append(wrapper.prefix).append(input).append(wrapper.suffix);
    ok = collect_free_references(wrapped, javascript_syntax::Goal::module,
                                 static_cast<std::uint32_t>(wrapper.prefix.size()), length, result.free);
  }
  if (!ok) return std::unexpected(std::move(ok.error()));
  if (!*ok) {
    result.free = {};
    return result;
  }
  sort_free_references(result.free);
  result.ok = true;
  return result;
}

}  // namespace component_analysis
