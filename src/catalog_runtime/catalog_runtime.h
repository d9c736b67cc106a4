#pragma once
// A loaded catalog: the artifact text re-read and re-verified, and one ready Fluent bundle per
// bundle locale. Loading is the only way to get one, so a runtime is always exactly what its
// artifact says; it never changes afterwards.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiled_artifact/manifest.h"
#include "fluent/bundle.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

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

// Requested locale to output identifier to its route, hashed: every message call looks two
// keys up, and walking the ordered maps by byte comparison cost more than the rest of a plain
// call. The keys view the manifest's own keys.
using OutputRoutes = std::unordered_map<std::string_view, std::unordered_map<std::string_view, OutputRoute>>;

struct CatalogRuntime {
  std::string revision;
  // Every linked text in bundle-locale order, one LF between two; a Slot marker is never taken
  // from anything that occurs in it.
  std::string linked_text;
  std::string formats_revision;
  format_registry::FormatRegistrySpec formats;
  compiled_artifact::Manifest manifest;
  compiled_artifact::TextMap artifacts;  // bundle locale to its linked Fluent text
  compiled_artifact::OrderedMap<fluent::Bundle> bundles;  // one per key of `artifacts`
  // Where "__NELVO_SLOT_" starts in `linked_text`, ascending: the only places a marker could
  // collide with, found once here instead of at every rich call.
  std::vector<std::size_t> slot_prefix_offsets;
  // Every entry of `manifest`, pointing into `manifest` and `bundles`, whose nodes stay where
  // they are when the runtime moves.
  OutputRoutes routes;
};

// Whether a loading digests the artifact's semantic contents again to check its revision. The
// text a compile has just sealed in this process carries the revision digested from that very
// text: digesting the whole artifact a second time could not find it wrong.
enum class RevisionCheck { digest, sealed_here };

// Reads the artifact text (JSON white space around the value only) and checks, in this order:
// schema, compiler version, format registry and its revision, the artifact revision (unless the
// text was sealed here), the manifest's locales, bundles, contracts and ownership, every
// bundle's locale and Fluent text, and that each manifest entry names a message with a value.
// The first failure is the result.
std::expected<CatalogRuntime, I18nDiagnostic> load_compiled_artifact(std::string_view artifact_json,
                                                                     RevisionCheck revision_check = RevisionCheck::digest);

}  // namespace catalog_runtime
