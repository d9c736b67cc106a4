#pragma once
// The bundles of a compile: every lowered entry registered under its internal identifier in the
// bundle of its locale, the segments recorded while lowering, and from them the bundle texts and
// source maps of the compiled artifact.
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog_lowering/internal_ids.h"
#include "catalog_lowering/lowered_fragment.h"
#include "catalog_records/catalog_input.h"
#include "compiled_artifact/compile_result.h"
#include "format_registry/format_registry.h"
#include "hash_index/hash_index.h"
#include "i18n_common/diagnostic.h"
#include "translation_graph/translation_graph.h"

namespace catalog_lowering {

// One segment awaiting its source-map entry.
struct GeneratedSegment {
  std::string output;  // the output whose closure brought the entry
  // Views the identifier the bundles' InternalIds hold, which stays in place: a string of its own
  // per segment was an allocation to make and, all over the heap, to free.
  std::string_view internal_id;
  std::string authored_path;
  std::shared_ptr<const std::string> authored_source;
  std::string bundle_locale;
  LoweredSegment segment;  // generated offsets relative to the entry's value
};

// The entries of one bundle in the order they were registered, found by internal identifier.
// Each identifier and value is kept end to end in one text rather than in strings of their own:
// a bundle may hold a hundred thousand entries, and a string apiece is an allocation to make and
// to free, each in its own place. A large value (a selector of thousands of variants lowers to
// megabytes) keeps the string it was lowered into instead of being copied once more.
class BundleEntries {
 public:
  std::size_t size() const { return entries_.size(); }
  std::string_view id(std::uint32_t position) const;
  std::string_view value(std::uint32_t position) const;
  // The position of the entry `id`, or HashIndex::kAbsent.
  std::uint32_t find(std::string_view id) const;
  // Adds the entry unless its identifier is there; the position of the entry under `id`, and
  // whether it was added. `value` is left as it was when the entry is not added.
  std::pair<std::uint32_t, bool> add(std::string_view id, std::string&& value);

 private:
  static constexpr std::size_t kLargeValue = std::size_t{1} << 16;
  static constexpr std::size_t kInText = SIZE_MAX;
  struct Entry {
    std::size_t start = 0;  // of the identifier in `text_`, the value right after it unless it is large
    std::size_t id_size = 0;
    std::size_t value_size = 0;
    std::size_t large = kInText;  // the value's place in `large_values_`
  };
  std::string text_;
  std::vector<std::string> large_values_;
  std::vector<Entry> entries_;
  hash_index::HashIndex positions_;  // by identifier, into `entries_`
};

struct LinkedBundles {
  std::map<std::string, BundleEntries, std::less<>> entries;  // by bundle locale
  std::vector<GeneratedSegment> segments;  // in recording order
  // Bundle locale -> every definition linked into it. Within one bundle locale a definition
  // comes from one catalog and lowers to the same text whichever output's closure reaches it, so
  // it is lowered once: a long chain of references would otherwise be lowered once per output.
  std::map<std::string, translation_graph::ReferenceSet, std::less<>> linked_definitions;
  InternalIds ids;  // of every entry and reference lowered
};

enum class LinkedEntryKind { message, term };

// Stores `value` under `id` in the bundle of `bundle_locale`; true when the entry is new. The
// same value again changes nothing (false); another value under the same identifier is
// I18N_INTERNAL_ID_COLLISION.
std::expected<bool, i18n_common::I18nDiagnostic> register_linked_entry(LinkedBundles& bundles, LinkedEntryKind kind,
                                                                      std::string_view bundle_locale,
                                                                      std::string_view id, std::string value);

// Records one GeneratedSegment per segment of `fragment`, in order. `id` must outlive `bundles`
// (a compile passes one of `bundles.ids`).
void record_generated_segments(LinkedBundles& bundles, std::string_view output, std::string_view id,
                               const catalog_records::CatalogInput& catalog, std::string_view bundle_locale,
                               const LoweredFragment& fragment);

// The format gate of one segment: DATETIME is refused, NUMBER must name a number profile of
// the registry; other kinds pass.
std::expected<void, i18n_common::I18nDiagnostic> check_format_operation(const format_registry::FormatRegistrySpec& registry,
                                                                       std::string_view kind,
                                                                       const std::optional<std::string>& detail);

struct LinkedArtifacts {
  compiled_artifact::TextMap artifacts;  // bundle locale -> its text; only bundles that hold entries
  std::vector<compiled_artifact::SourceMapEntry> source_maps;
};

// The bundle texts (each entry as "id = value" and a line feed, by identifier) and the source
// maps: every segment through the format gate, repeats dropped (the first keeps its output),
// placed in its bundle's text, then sorted by locale, identifier, path, authored start and
// generated start.
std::expected<LinkedArtifacts, i18n_common::I18nDiagnostic> assemble_linked_artifacts(
    const LinkedBundles& bundles, const format_registry::FormatRegistrySpec& registry);

// The checks of assemble_linked_artifacts without its result, for a compile that only has to
// succeed: the same first failure, and no source maps made only to be dropped.
std::expected<void, i18n_common::I18nDiagnostic> check_linked_artifacts(
    const LinkedBundles& bundles, const format_registry::FormatRegistrySpec& registry);

}  // namespace catalog_lowering
