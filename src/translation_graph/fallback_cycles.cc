/*
 * Walks the fallback map depth first from one locale and fails when it reaches a locale still open
 * on the current chain. `path` holds the open locales and `finished` those whose fallbacks were
 * all followed without meeting a cycle, so passing the same `finished` to a later call spares
 * walking them again.
 */
#include <fmt/format.h>

#include "translation_graph/translation_graph.h"

namespace translation_graph {

// An explicit stack instead of recursion: a request may chain any number of fallbacks.
std::expected<void, I18nDiagnostic> check_fallback_cycles(std::string_view locale, const FallbackMap& fallbacks,
                                                          std::set<std::string>& path,
                                                          std::set<std::string>& finished) {
  struct Frame {
    std::string locale;
    const std::vector<std::string>* targets;
    std::size_t next = 0;
  };
  // Never destroyed, as threads may read it at exit.
  static const std::vector<std::string>& kNoTargets = *new std::vector<std::string>;
  std::vector<Frame> frames;
  auto enter = [&](std::string_view entered) -> std::expected<void, I18nDiagnostic> {
    std::string key(entered);
    if (!path.insert(key).second) {
      return std::unexpected(i18n_common::make_diagnostic(
          "I18N_FALLBACK_CYCLE", fmt::format("fallback graph contains a cycle through {}", key)));
    }
    // Reached by a second route, as d in a -> [b, c], b -> [d], c -> [d]: the mark just set is
    // taken back, since no frame will do it.
    if (finished.contains(key)) {
      path.erase(key);
      return {};
    }
    auto targets = fallbacks.find(key);
    frames.push_back({std::move(key), targets == fallbacks.end() ? &kNoTargets : &targets->second});
    return {};
  };
  if (auto entered = enter(locale); !entered) return entered;
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next < top.targets->size()) {
      // `next` moves on first, as `enter` may grow `frames` and leave `top` dangling.
      const std::string& target = (*top.targets)[top.next++];
      if (auto entered = enter(target); !entered) return entered;
      continue;
    }
    path.erase(top.locale);
    finished.insert(std::move(top.locale));
    frames.pop_back();
  }
  return {};
}

}  // namespace translation_graph
