/*
 * Turns a compiled artifact into a CatalogRuntime, or into the diagnostic of the first check that
 * fails. load_compiled_artifact reads the result back from the text, while load_sealed_artifact
 * normally takes the result it is given; both end in runtime_of. There the versions, revisions and
 * manifest are checked while the artifact is still whole, and only then are its parts moved into
 * the runtime. Routes and Slot prefixes come last, because they point into what the runtime
 * already holds.
 */
#include <fmt/format.h>

#include <memory>
#include <utility>

#include "catalog_runtime/catalog_runtime.h"
#include "catalog_runtime/locale_bundle.h"
#include "catalog_runtime/output_lookup.h"
#include "compiled_artifact/artifact_json.h"
#include "compiled_artifact/compile_result.h"
#include "format_registry/format_registry_validation.h"
#include "i18n_common/canonical_locale_check.h"
#include "i18n_common/diagnostic_json.h"
#include "json/records.h"
#include "unicode/debug_escape.h"
#include "unicode/utf8.h"

namespace catalog_runtime {
namespace {

using compiled_artifact::CompileResult;
using i18n_common::make_diagnostic;
using compiled_artifact::ManifestEntry;
using unicode::debug_quoted;

constexpr std::string_view kSlotPrefix = "__NELVO_SLOT_";

std::unexpected<I18nDiagnostic> failure(std::string_view code, std::string message) {
  return std::unexpected(make_diagnostic(code, std::move(message)));
}

// The contract must say exactly what the interface's parameter types say.
bool contract_matches_interface(const ManifestEntry& entry) {
  // Equal sizes let the loop step both maps together without running past the end of the contract.
  // Names are compared position by position, so both maps must hold them in the same order.
  if (entry.contract.size() != entry.interface.size()) return false;
  auto contract = entry.contract.begin();
  for (const auto& [name, parameter] : entry.interface) {
    if (contract->first != name || contract->second != parameter.type_name) return false;
    ++contract;
  }
  return true;
}

// The range test is strict, so an empty definition range, such as 5 to 5, counts as incomplete
// just like an empty text.
bool has_ownership_metadata(const ManifestEntry& entry) {
  return !entry.owner.empty() && !entry.owner_source_locale.empty() && !entry.definition_path.empty() &&
         !entry.internal_id.empty() && !entry.selected_layer.empty() && !entry.selected_path.empty() &&
         entry.definition_start < entry.definition_end;
}

// Every locale canonical; every entry's bundle present, contract consistent, ownership known.
std::expected<void, I18nDiagnostic> check_manifest_entries(const CompileResult& artifact) {
  for (const auto& [locale, outputs] : artifact.manifest) {
    if (auto checked = i18n_common::check_canonical_locale(locale, "artifact manifest locale"); !checked) {
      return checked;
    }
    for (const auto& [output, entry] : outputs) {
      if (!artifact.artifacts.contains(entry.bundle_locale)) {
        return failure("I18N_ARTIFACT_MANIFEST", fmt::format("manifest output {} selects missing bundle {}",
                                                             debug_quoted(output), debug_quoted(entry.bundle_locale)));
      }
      if (!contract_matches_interface(entry)) {
        return failure("I18N_ARTIFACT_INTERFACE",
                       fmt::format("manifest output {} has conflicting contract metadata", debug_quoted(output)));
      }
      if (!has_ownership_metadata(entry)) {
        return failure("I18N_ARTIFACT_MANIFEST",
                       fmt::format("manifest output {} has incomplete ownership metadata", debug_quoted(output)));
      }
    }
  }
  return {};
}

// Appends the views of `text` that start at a Slot prefix, ascending.
void find_slot_prefixes(std::string_view text, std::vector<std::string_view>& prefixes) {
  // Each view runs to the end of the text, so the views overlap: in a text of 100 bytes with the
  // prefix at 10 and 40, they are 90 and 60 bytes long.
  for (std::size_t at = text.find(kSlotPrefix); at != std::string_view::npos; at = text.find(kSlotPrefix, at + 1)) {
    prefixes.push_back(text.substr(at));
  }
}

// Whether a loading digests the artifact's semantic contents again to check its revision.
enum class RevisionCheck { digest, sealed_here };

// Everything loading checks and builds after the text is read.
std::expected<CatalogRuntime, I18nDiagnostic> runtime_of(CompileResult artifact, RevisionCheck revision_check) {
  // The two version checks come before anything else, so an artifact of another schema or compiler
  // is reported as such and not as a fault in its contents.
  if (artifact.schema_version != compiled_artifact::kCompiledSchemaVersion) {
    return failure("I18N_ARTIFACT_VERSION", fmt::format("expected compiled schema {}, got {}",
                                                        compiled_artifact::kCompiledSchemaVersion, artifact.schema_version));
  }
  if (artifact.compiler_version != compiled_artifact::kCompilerVersion) {
    return failure("I18N_COMPILER_VERSION",
                   fmt::format("artifact compiler version {} does not match runtime version {}",
                               debug_quoted(artifact.compiler_version), debug_quoted(compiled_artifact::kCompilerVersion)));
  }
  auto registry = format_registry::validate_format_registry(artifact.formats);
  if (!registry) return std::unexpected(std::move(registry.error()));
  // The revision that validation returns is compared with the one the artifact states. From here
  // on the two are equal, so the digest below may use either.
  if (registry->revision != artifact.formats_revision) {
    return failure("I18N_FORMAT_REVISION", "compiled format registry revision does not match its contents");
  }
  // With sealed_here the && stops before the digest is computed. The digest reads the texts and
  // the manifest, so it must run before the code below moves them out.
  if (revision_check == RevisionCheck::digest &&
      compiled_artifact::artifact_semantic_revision(artifact.compiler_version, artifact.artifacts, artifact.manifest,
                                                    artifact.source_maps, artifact.diagnostics, artifact.formats,
                                                    registry->revision) != artifact.revision) {
    return failure("I18N_ARTIFACT_REVISION", "compiled artifact revision does not match its semantic contents");
  }
  // Checking bundle_locale against the artifact's own keys here means a missing bundle is reported
  // before any Fluent text is parsed.
  if (auto checked = check_manifest_entries(artifact); !checked) return std::unexpected(std::move(checked.error()));

  CatalogRuntime runtime;
  for (auto& [locale, text] : artifact.artifacts) {
    // The text is moved, not copied, into one shared string. The bundle gets its own share of it,
    // and the last share goes to runtime.artifacts under the same locale, so the two maps have the
    // same keys.
    auto shared = std::make_shared<const std::string>(std::move(text));
    auto bundle = build_locale_bundle(locale, shared, registry->registry);
    // One bundle that cannot be built fails the whole load; the partly filled runtime is simply
    // dropped.
    if (!bundle) return std::unexpected(std::move(bundle.error()));
    runtime.bundles.emplace(locale, std::move(*bundle));
    runtime.artifacts.emplace(locale, std::move(shared));
  }
  // These moves wait until the loop is over, since every bundle is built with registry->registry.
  // The manifest must be in the runtime before route_outputs runs, because routes point at the
  // runtime's own entries and not at those of the artifact.
  runtime.revision = std::move(artifact.revision);
  runtime.formats_revision = std::move(registry->revision);
  runtime.formats = std::move(registry->registry);
  runtime.manifest = std::move(artifact.manifest);
  // Routing checks that every entry's internal id names a message with a value in its bundle.
  auto routes = route_outputs(runtime);
  if (!routes) return std::unexpected(std::move(routes.error()));
  runtime.routes = std::move(*routes);
  // Found in the texts themselves, not in one copy joining them: a marker holds no line break,
  // so none could occur across the break between two texts.
  for (const auto& [locale, text] : runtime.artifacts) find_slot_prefixes(*text, runtime.slot_prefixes);
  return runtime;
}

std::expected<CatalogRuntime, I18nDiagnostic> read_and_load(std::string_view artifact_json,
                                                            RevisionCheck revision_check) {
  auto read = json::read_document(artifact_json, compiled_artifact::read_compile_result);
  // A refusal by the reader becomes an I18N_ARTIFACT_JSON diagnostic, so callers see one error
  // type whether reading or checking failed.
  if (!read) {
    return std::unexpected(i18n_common::json_read_diagnostic("I18N_ARTIFACT_JSON", "compiled artifact", read.error()));
  }
  return runtime_of(std::move(*read), revision_check);
}

}  // namespace

std::expected<CatalogRuntime, I18nDiagnostic> load_compiled_artifact(std::string_view artifact_json) {
  return read_and_load(artifact_json, RevisionCheck::digest);
}

std::expected<CatalogRuntime, I18nDiagnostic> load_sealed_artifact(std::string_view artifact_json,
                                                                   CompileResult result) {
  // The writer escapes every control character and quotes every text it writes, so broken UTF-8
  // is the one thing in such a text the reader refuses.
  if (!unicode::is_valid_utf8(artifact_json)) return read_and_load(artifact_json, RevisionCheck::sealed_here);
  // The text has served only for the UTF-8 test by now; the runtime is built from the result
  // itself, and no JSON is parsed.
  return runtime_of(std::move(result), RevisionCheck::sealed_here);
}

}  // namespace catalog_runtime
