#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component_analysis/browser_source.h"

namespace component_analysis {

// One property of an initializer's destructured first parameter bound to a plain name.
struct InitParameter {
  std::string key;    // the property's static name
  std::string local;  // the local binding's name
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> references;  // ascending, no repeats
  friend bool operator==(const InitParameter&, const InitParameter&) = default;
};

// A direct, synchronous write to a property of an initializer's `scope` binding.
struct ScopeWrite {
  std::string name;  // WTF-8: a cooked key may hold a lone surrogate
  std::uint32_t key_start = 0;
  std::uint32_t key_end = 0;
  std::uint32_t value_start = 0;
  std::uint32_t value_end = 0;
  friend bool operator==(const ScopeWrite&, const ScopeWrite&) = default;
};

struct ComponentSourceFacts {
  bool ok = false;  // false when the source does not parse or breaks an early rule; lists empty
  FreeReferences free_references;
  std::vector<InitParameter> init_parameters;
  std::vector<ScopeWrite> scope_writes;
};

// The facts of the `$component(...)` initializers of a module source. Offsets are UTF-8 bytes of
// `source`. Malformed JavaScript gives `ok` false; only a source nested deeper than the thread's
// stack can read fails.
std::expected<ComponentSourceFacts, TooDeepForStack> analyze_component_js(std::string_view source);

}  // namespace component_analysis
