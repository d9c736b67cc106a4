#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace component_analysis {

// One unresolved identifier reference: its name (a position in the result's list of the distinct
// names, which many references share) and byte offsets into the analysed piece of JavaScript.
struct FreeReference {
  std::uint32_t name = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const FreeReference&, const FreeReference&) = default;
};

// The free references of one analysis with the names they use.
struct FreeReferences {
  std::vector<std::string> names;         // each once
  std::vector<FreeReference> references;  // ascending by (start, end, name)
};

enum class BrowserMode { expression, statement };

// "expression" or "statement", exactly; anything else has no mode.
std::optional<BrowserMode> browser_mode_named(std::string_view name);

struct BrowserAnalysis {
  bool ok = false;  // false when the wrapped text does not parse or breaks an early rule
  FreeReferences free;  // empty unless ok
};

// An analysis given up for the calling thread's stack: the text nests deeper than it lets the
// front end read. No verdict on the text, which another thread may read; `message` says so.
struct TooDeepForStack {
  std::string message;
};

// Sorts by (start, end, name), byte-wise on the names, and drops repeats.
void sort_free_references(FreeReferences& free);

// Wraps `input` in an async function (as a returned expression or as its body), analyses it as
// a module and lists every free identifier reference inside `input`.
std::expected<BrowserAnalysis, TooDeepForStack> analyze_browser_source(std::string_view input, BrowserMode mode);

}  // namespace component_analysis
