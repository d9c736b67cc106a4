/*
 * Finds messages, terms and patterns in parsed catalogs and places diagnostics at them. To answer
 * which catalogs define a message, it builds one flat index on first use, keeps it in the caller's
 * memo and serves later questions as ranges of a single array.
 */
#include "translation_graph/catalog_lookup.h"

#include <fmt/format.h>

#include <string>

#include "catalog_source/catalog_source.h"
#include "keyed_hash/keyed_hash.h"

namespace translation_graph {

const fluent::Message* find_message(const ParsedCatalog& catalog, std::string_view message_id) {
  return catalog_records::find_catalog_message(catalog, message_id);
}

// The result points into the catalog's own map, so it is usable only while that catalog lives;
// null means no such term.
const fluent::Term* find_term(const ParsedCatalog& catalog, std::string_view term_id) {
  auto found = catalog.terms.find(term_id);
  return found == catalog.terms.end() ? nullptr : &found->second;
}

namespace {

// Flat, as every output of a compile asks for its message's catalogs: one slot of the index, the
// identifier and a range of one array, where a node map read a node and a vector of its own.
DefiningCatalogs index_defining_catalogs(const TranslationGraph& graph) {
  DefiningCatalogs index;
  std::vector<std::uint32_t> met;  // the position of each definition's identifier, in catalog order
  std::vector<std::size_t> counts;
  for (const CatalogInput& catalog : graph.catalogs) {
    for (const auto& [id, message] : catalog.parsed->messages) {
      const std::string_view name = id;
      // A new identifier's position is the current size of ids, so the push_back below must follow
      // at once. The text is compared as well because different identifiers can share a hash.
      const auto [position, added] =
          index.positions.try_insert(keyed_hash::hash_text(name), static_cast<std::uint32_t>(index.ids.size()),
                                     [&](std::uint32_t at) { return index.ids[at] == name; });
      if (added) {
        index.ids.push_back(name);
        counts.push_back(0);
      }
      ++counts[*position];
      met.push_back(*position);
    }
  }
  // The extra last entry gives the final identifier an end to its range. If catalog 0 defines a
  // and b and catalog 1 defines b, counts are 1 and 2, and starts becomes 0, 1, 3.
  index.starts.resize(index.ids.size() + 1);
  for (std::size_t position = 0; position < counts.size(); ++position) {
    index.starts[position + 1] = index.starts[position] + counts[position];
  }
  // The next free slot for each identifier, beginning at its start.
  std::vector<std::size_t> filled(index.starts.begin(), index.starts.end() - 1);
  index.catalogs.resize(met.size());
  std::size_t next = 0;
  for (std::size_t catalog = 0; catalog < graph.catalogs.size(); ++catalog) {
    // Replays met in the order it was recorded, so each range lists its catalogs in ascending
    // order. In the example above met is 0, 1, 1 and the array becomes 0, 0, 1, which gives b the
    // catalogs 0 and 1.
    for (std::size_t count = graph.catalogs[catalog].parsed->messages.size(); count > 0; --count) {
      index.catalogs[filled[met[next++]]++] = catalog;
    }
  }
  return index;
}

}  // namespace

std::span<const std::size_t> catalogs_defining(const TranslationGraph& graph, std::string_view message_id,
                                               InterfaceMemo& memo) {
  // Built once and then reused, so a memo must stay with one graph whose catalogs do not change.
  // The returned span views the memo's storage.
  if (!memo.defining) memo.defining = index_defining_catalogs(graph);
  const DefiningCatalogs& index = *memo.defining;
  const std::uint32_t position = index.positions.find(
      keyed_hash::hash_text(message_id), [&](std::uint32_t at) { return index.ids[at] == message_id; });
  if (position == hash_index::HashIndex::kAbsent) return {};
  return std::span(index.catalogs).subspan(index.starts[position], index.starts[position + 1] - index.starts[position]);
}

const fluent::Pattern* output_pattern(const ParsedCatalog& catalog, const OutputKey& key) {
  const fluent::Message* message = find_message(catalog, key.message_id);
  if (message == nullptr) return nullptr;
  // A message that has attributes but no value gives null here.
  if (!key.attribute) return message->value ? &*message->value : nullptr;
  const fluent::Attribute* attribute = catalog_records::find_message_attribute(catalog, *message, *key.attribute);
  return attribute ? &attribute->value : nullptr;
}

IdentifierSpan first_variable_reference(const fluent::Message& message, std::string_view name) {
  std::optional<IdentifierSpan> span;
  if (message.value) span = find_variable_span(*message.value, name);
  // Does not run when the value already gave a span, and stops at the first attribute that gives
  // one.
  for (auto attribute = message.attributes.begin(); !span && attribute != message.attributes.end(); ++attribute) {
    span = find_variable_span(attribute->value, name);
  }
  return span.value_or(IdentifierSpan{message.id.name.start(), message.id.name.end()});
}

I18nDiagnostic diagnostic_at_message(std::string_view code, std::string message, const CatalogInput& catalog,
                                     std::string_view identifier) {
  return catalog_source::diagnostic_at_message(code, std::move(message), catalog_source::CatalogText::of(catalog),
                                               identifier);
}

// The message decides where the diagnostic is placed; the term appears only in its text.
I18nDiagnostic unsupported_term_variable(const CatalogInput& catalog, std::string_view term,
                                         std::string_view message) {
  return diagnostic_at_message(
      "I18N_UNSUPPORTED_TERM_VARIABLE",
      fmt::format("private term -{} uses variables; parameterized private terms are not supported yet", term), catalog,
      message);
}

}  // namespace translation_graph
