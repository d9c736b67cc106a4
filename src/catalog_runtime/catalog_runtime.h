#pragma once
// A loaded catalog: the artifact (its text read, or the result a compile here has just written
// it from) verified, and one ready Fluent bundle per bundle locale. Loading is the only way to get one, so a runtime is always exactly what its
// artifact says; it never changes afterwards.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiled_artifact/compile_result.h"
#include "compiled_artifact/manifest.h"
#include "fluent/bundle.h"
#include "hash_index/hash_index.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "keyed_hash/keyed_hash.h"

namespace catalog_runtime {

using i18n_common::I18nDiagnostic;

// What resolving one compiled output needs, found once at load: its manifest entry, and the
// bundle and message that entry names (null where the artifact lacks them, which loading
// refuses; the message road still checks).
struct OutputRoute {
  const compiled_artifact::ManifestEntry* entry = nullptr;
  const fluent::Bundle* bundle = nullptr;
  const fluent::Message* message = nullptr;
};

struct OutputNameHash {
  std::uint64_t operator()(std::string_view name) const noexcept { return keyed_hash::hash_text(name); }
};

// Requested locale to output identifier to its route: every message call looks two keys up,
// and walking the ordered maps by byte comparison cost more than the rest of a plain call. The
// keys view the manifest's own keys. A locale's routes lie in a flat table, hashed, rather than
// one node each: loading a large catalog allocated, and later freed, a node per output. The
// locales are few and lie sorted, found by binary search: a few comparisons of short tags, where
// the keyed hash of the locale cost as much again as the rest of the look-up.
using LocaleRoutes = hash_index::KeyedTable<std::string_view, OutputRoute, OutputNameHash>;
using OutputRoutes = std::vector<std::pair<std::string_view, LocaleRoutes>>;

struct CatalogRuntime {
  // Moves only: `slot_prefixes` and `routes` view this runtime's own texts and maps, so a copy
  // would view the original's.
  CatalogRuntime() = default;
  CatalogRuntime(CatalogRuntime&&) = default;
  CatalogRuntime& operator=(CatalogRuntime&&) = default;
  CatalogRuntime(const CatalogRuntime&) = delete;
  CatalogRuntime& operator=(const CatalogRuntime&) = delete;

  std::string revision;
  std::string formats_revision;
  format_registry::FormatRegistrySpec formats;
  compiled_artifact::Manifest manifest;
  // Bundle locale to its linked Fluent text, held once: its bundle shares it.
  compiled_artifact::OrderedMap<fluent::SourceSlice::Holder> artifacts;
  compiled_artifact::OrderedMap<fluent::Bundle> bundles;  // one per key of `artifacts`
  // A Slot marker is never taken from anything that occurs in a linked text. Each view runs from
  // one "__NELVO_SLOT_" of a linked text to that text's end, in bundle-locale order and then
  // ascending: the only places a marker could collide with, found once here instead of at every
  // rich call. They view the texts of `artifacts`, which stay where they are when the runtime
  // moves.
  std::vector<std::string_view> slot_prefixes;
  // Every entry of `manifest`, pointing into `manifest` and `bundles`, whose nodes stay where
  // they are when the runtime moves.
  OutputRoutes routes;
};

// Reads the artifact text (JSON white space around the value only) and checks, in this order:
// schema, compiler version, format registry and its revision, the artifact revision, the
// manifest's locales, bundles, contracts and ownership, every bundle's locale and Fluent text, and
// that each manifest entry names a message with a value. The first failure is the result.
std::expected<CatalogRuntime, I18nDiagnostic> load_compiled_artifact(std::string_view artifact_json);

// load_compiled_artifact of the text a compile has just sealed in this process, given with the
// result it was written from. The result is taken as it is rather than read back from the text
// (which holds nothing else), and its revision, digested from that very text, is not digested
// again; every other check is made in the same order. A text the reader would refuse (only
// broken UTF-8 could be) is read all the same, for the reader's diagnostic.
std::expected<CatalogRuntime, I18nDiagnostic> load_sealed_artifact(std::string_view artifact_json,
                                                                   compiled_artifact::CompileResult result);

}  // namespace catalog_runtime
