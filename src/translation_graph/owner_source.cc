/*
 * Finds the catalog that holds the source text of a message: one of the owning package, in that
 * package's source locale. The lookups resolve the owner through find_owner or take it from the
 * caller, then let greatest_catalog choose among the catalogs that match and hold the message or
 * output. index_owners has to run after the last change to `owners`, because find_owner compares
 * only the sizes before it relies on the index. list_public_outputs gathers the outputs of the
 * owned messages instead of choosing one catalog.
 */
#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "translation_graph/catalog_lookup.h"

namespace translation_graph {
namespace {

// Both pointers are borrowed: `owner` from the string given to owner_named, `source_locale` from
// the graph. Neither may be used after its source is gone.
struct OwnerSource {
  const std::string* owner;
  const std::string* source_locale;
};

I18nDiagnostic no_defining_package(std::string_view message_id) {
  return i18n_common::make_diagnostic("I18N_UNKNOWN_PUBLIC_MESSAGE",
                                      fmt::format("message {} has no defining package", quoted(message_id)));
}

Result<OwnerSource> owner_named(const TranslationGraph& graph, const std::string& owner, std::string_view message_id) {
  auto package = graph.packages.find(owner);
  if (package == graph.packages.end()) return std::unexpected(no_defining_package(message_id));
  return OwnerSource{&owner, &package->second.source_locale};
}

Result<OwnerSource> owner_of(const TranslationGraph& graph, std::string_view message_id) {
  const std::string* owner = find_owner(graph, message_id);
  if (owner == nullptr) return std::unexpected(no_defining_package(message_id));
  return owner_named(graph, *owner, message_id);
}

// Neither another package's catalog in the same locale nor the owner's catalog in another locale
// counts as the source.
bool is_owner_source_catalog(const CatalogInput& catalog, const OwnerSource& owner) {
  return catalog.package == *owner.owner && catalog.locale == *owner.source_locale;
}

// Takes the owner as a result, so that both find_owner_source overloads can pass on their lookup
// unexamined; its failure is returned here.
Result<std::size_t> owner_source_of(const TranslationGraph& graph, std::string_view message_id,
                                    Result<OwnerSource> owner) {
  if (!owner) return std::unexpected(std::move(owner.error()));
  auto best = greatest_catalog(graph.catalogs, [&](const CatalogInput& catalog) {
    // Only the message has to be present, not a particular output as in owner_source_among.
    return is_owner_source_catalog(catalog, *owner) && find_message(*catalog.parsed, message_id) != nullptr;
  });
  if (!best) {
    return std::unexpected(i18n_common::make_diagnostic(
        "I18N_OWNER_SOURCE_MISSING", fmt::format("owner source is missing message {}", quoted(message_id))));
  }
  return *best;
}

}  // namespace

void index_owners(TranslationGraph& graph) {
  // Starts from an empty index, so running it again after a change leaves no old entries.
  graph.owner_index = {};
  graph.owner_index.reserve(graph.owners.size());
  for (const auto& entry : graph.owners) graph.owner_index.append(entry);  // each identifier once
}

const std::string* find_owner(const TranslationGraph& graph, std::string_view message_id) {
  // A graph put together without its index (a test's) is looked up in its map.
  if (graph.owner_index.size() != graph.owners.size()) {
    const auto found = graph.owners.find(std::string(message_id));
    return found == graph.owners.end() ? nullptr : &found->second;
  }
  const auto* entry = graph.owner_index.find(message_id);
  return entry == nullptr ? nullptr : &entry->second;
}

Result<std::size_t> find_owner_source(const TranslationGraph& graph, std::string_view message_id) {
  return owner_source_of(graph, message_id, owner_of(graph, message_id));
}

// For callers that already hold the owner, as in a loop over the owners: it saves looking the
// message up again.
Result<std::size_t> find_owner_source(const TranslationGraph& graph, std::string_view message_id,
                                      const std::string& owner) {
  return owner_source_of(graph, message_id, owner_named(graph, owner, message_id));
}

namespace {

// `indexes` limits which catalogs are tried. The whole key must be found, so a catalog that has
// the message but not the requested attribute is passed over.
template <class Indexes>
Result<std::size_t> owner_source_among(const TranslationGraph& graph, const OutputKey& key, const Indexes& indexes) {
  auto owner = owner_of(graph, key.message_id);
  if (!owner) return std::unexpected(std::move(owner.error()));
  auto best = greatest_catalog(graph.catalogs, indexes, [&](const CatalogInput& catalog) {
    return is_owner_source_catalog(catalog, *owner) && output_pattern(*catalog.parsed, key) != nullptr;
  });
  if (!best) {
    return std::unexpected(i18n_common::make_diagnostic(
        "I18N_OWNER_SOURCE_OUTPUT_MISSING",
        fmt::format("owner source is missing output {}", quoted(catalog_records::output_key_text(key)))));
  }
  return *best;
}

}  // namespace

Result<std::size_t> select_owner_source_catalog(const TranslationGraph& graph, const OutputKey& key) {
  return owner_source_among(graph, key, std::views::iota(std::size_t{0}, graph.catalogs.size()));
}

// Tries only the catalogs that catalogs_defining gives for the message, where the overload above
// tries them all.
Result<std::size_t> select_owner_source_catalog(const TranslationGraph& graph, const OutputKey& key,
                                                InterfaceMemo& memo) {
  return owner_source_among(graph, key, catalogs_defining(graph, key.message_id, memo));
}

// An unknown message gives an empty span, and an unknown attribute gives the span of the message's
// own name.
IdentifierSpan definition_span(const ParsedCatalog& catalog, const OutputKey& key) {
  const fluent::Message* message = find_message(catalog, key.message_id);
  if (message == nullptr) return {};
  const fluent::SourceSlice* name = &message->id.name;
  if (key.attribute) {
    if (const fluent::Attribute* attribute = catalog_records::find_message_attribute(catalog, *message, *key.attribute)) {
      name = &attribute->id.name;
    }
  }
  return {name->start(), name->end()};
}

std::vector<OutputKey> list_public_outputs(const TranslationGraph& graph) {
  // The owners come in identifier order, the first part of the keys' order: only the outputs of
  // one message need sorting among themselves, and no tree of every output is built.
  std::vector<OutputKey> outputs;
  std::vector<OutputKey> message_outputs;
  for (const auto& [message_id, owner_name] : graph.owners) {
    auto package = graph.packages.find(owner_name);
    // An owner whose package is not in the graph is skipped here, where owner_named would report
    // it.
    if (package == graph.packages.end()) continue;
    message_outputs.clear();
    for (const CatalogInput& catalog : graph.catalogs) {
      // Each matching catalog contributes, so the result is a union: one with the value and
      // another with only an attribute yield both outputs.
      if (catalog.package != owner_name || catalog.locale != package->second.source_locale) continue;
      const fluent::Message* message = find_message(*catalog.parsed, message_id);
      if (message == nullptr) continue;
      if (message->value) message_outputs.push_back({message_id, std::nullopt});
      for (const fluent::Attribute& attribute : message->attributes) {
        message_outputs.push_back({message_id, std::string(attribute.id.name.text())});
      }
    }
    std::sort(message_outputs.begin(), message_outputs.end());
    // Two catalogs defining the same output leave equal keys, now side by side; only the first is
    // moved to the result.
    const auto last = std::unique(message_outputs.begin(), message_outputs.end());
    outputs.insert(outputs.end(), std::make_move_iterator(message_outputs.begin()), std::make_move_iterator(last));
  }
  return outputs;
}

}  // namespace translation_graph
