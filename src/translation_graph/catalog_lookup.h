#pragma once
// Lookups over the catalogs of a compile that the graph, the interfaces and the candidates share.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "translation_graph/translation_graph.h"
#include "unicode/debug_escape.h"

namespace translation_graph {

const fluent::Message* find_message(const ParsedCatalog& catalog, std::string_view message_id);
const fluent::Term* find_term(const ParsedCatalog& catalog, std::string_view term_id);

// The value of the message, or the pattern of its attribute; null when the catalog does not
// define that output.
const fluent::Pattern* output_pattern(const ParsedCatalog& catalog, const OutputKey& key);

// Among the catalogs that `qualifies` accepts, the one with the greatest precedence (signed),
// then layer, then path (byte-wise); the later one on a full tie.
template <class Qualifies>
std::optional<std::size_t> greatest_catalog(std::span<const CatalogInput> catalogs, Qualifies qualifies) {
  std::optional<std::size_t> best;
  for (std::size_t index = 0; index < catalogs.size(); ++index) {
    const CatalogInput& candidate = catalogs[index];
    if (!qualifies(candidate)) continue;
    if (best) {
      const CatalogInput& held = catalogs[*best];
      if (std::tie(candidate.precedence, candidate.layer, candidate.path) <
          std::tie(held.precedence, held.layer, held.path)) {
        continue;
      }
    }
    best = index;
  }
  return best;
}

inline std::string quoted(std::string_view text) { return unicode::debug_quoted(text); }

}  // namespace translation_graph
