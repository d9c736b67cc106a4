#pragma once
// A loaded catalog: the artifact text re-read and re-verified, and one ready Fluent bundle per
// bundle locale. Loading is the only way to get one, so a runtime is always exactly what its
// artifact says; it never changes afterwards.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "fluent/bundle.h"
#include "nelvo_i18n/diagnostic.h"
#include "format_registry/format_registry.h"
#include "compiled_artifact/manifest.h"

namespace catalog_runtime {

using nelvo_i18n::I18nDiagnostic;

struct CatalogRuntime {
  std::string revision;
  // Every linked text in bundle-locale order, one LF between two; a Slot marker is never taken
  // from anything that occurs in it.
  std::string linked_text;
  std::string formats_revision;
  nelvo_i18n::FormatRegistrySpec formats;
  nelvo_i18n::Manifest manifest;
  nelvo_i18n::TextMap artifacts;  // bundle locale to its linked Fluent text
  nelvo_i18n::OrderedMap<fluent::Bundle> bundles;  // one per key of `artifacts`
  // Where "__NELVO_SLOT_" starts in `linked_text`, ascending: the only places a marker could
  // collide with, found once here instead of at every rich call.
  std::vector<std::size_t> slot_prefix_offsets;
};

// Reads the artifact text (JSON white space around the value only) and checks, in this order:
// schema, compiler version, format registry and its revision, the artifact revision, the
// manifest's locales, bundles, contracts and ownership, every bundle's locale and Fluent text,
// and that each manifest entry names a message with a value. The first failure is the result.
std::expected<CatalogRuntime, I18nDiagnostic> load_compiled_artifact(std::string_view artifact_json);

}  // namespace catalog_runtime
