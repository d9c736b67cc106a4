/*
 * Builds compiled artifacts in memory and turns them into text or a loaded runtime. Manifest
 * entries and linked texts are gathered in a CompileResult, and sealing then computes the two
 * revisions from whatever it holds. Sealing therefore has to be the last step: a field changed
 * afterwards no longer matches the revision that covers it.
 */
#include "catalog_runtime/artifact_fixture.h"

#include <gtest/gtest.h>

#include <utility>

#include "compiled_artifact/artifact_json.h"
#include "format_registry/format_registry_json.h"
#include "i18n_common/sha256.h"
#include "json/records.h"

namespace catalog_runtime_testing {

// The fixed metadata is the least the loader accepts: owner, paths and layer are not empty, and
// the definition range 0 to 5 is not empty either. A test clears one field to get a refusal.
ManifestEntry manifest_entry(std::string bundle_locale, std::string internal_id, const TextMap& contract) {
  ManifestEntry entry;
  entry.owner = "app";
  entry.owner_source_locale = "en";
  entry.definition_path = "app/en.ftl";
  entry.definition_start = 0;
  entry.definition_end = 5;
  entry.bundle_locale = std::move(bundle_locale);
  entry.internal_id = std::move(internal_id);
  entry.contract = contract;
  // The interface is derived from the contract, because the loader refuses an entry whose two
  // sides differ in parameter names or types.
  for (const auto& [name, type] : contract) {
    entry.interface[name] = {type, true, {{"app/en.ftl", 0, 1, 1, 1, std::nullopt, true}}};
  }
  entry.selected_layer = "base";
  // Reads the entry's field, since the parameter of the same name has been moved from.
  entry.selected_path = "app/" + entry.bundle_locale + ".ftl";
  return entry;
}

CompileResult single_bundle_artifact(std::string linked_text,
                                     const std::vector<std::pair<std::string, TextMap>>& outputs,
                                     const std::vector<std::string>& locales) {
  CompileResult artifact;
  artifact.artifacts["en"] = std::move(linked_text);
  for (const std::string& locale : locales) {
    // The bundle is "en" whatever the locale, so an entry under "en-GB" is answered by another
    // locale's bundle.
    for (const auto& [id, contract] : outputs) artifact.manifest[locale][id] = manifest_entry("en", id, contract);
  }
  return artifact;
}

CompileResult sealed(CompileResult artifact) {
  std::string registry;
  // The registry revision is stored first, because artifact_revision is given the whole artifact
  // and would otherwise see the old value. The parameter is a copy, so the caller's artifact keeps
  // its revisions.
  format_registry::write_format_registry_json(artifact.formats, registry);
  artifact.formats_revision = i18n_common::sha256_hex(registry);
  artifact.revision = compiled_artifact::artifact_revision(artifact);
  return artifact;
}

std::string sealed_text(const CompileResult& artifact) {
  return compiled_artifact::write_compile_result_json(sealed(artifact));
}

catalog_runtime::CatalogRuntime loaded(const CompileResult& artifact) {
  auto runtime = catalog_runtime::load_compiled_artifact(sealed_text(artifact));
  EXPECT_TRUE(runtime) << runtime.error().message;
  // EXPECT_TRUE does not stop the function, so a failed load still needs a value to return.
  return runtime ? std::move(*runtime) : catalog_runtime::CatalogRuntime{};
}

CompileResult sample_artifact() {
  CompileResult artifact;
  artifact.artifacts = {
      {"de",
       "nelvo-de-greeting = Hallo { NELVO_TEXT($name) }\n"
       "    .title = Gruß\n"
       "nelvo-de-count = { NELVO_PLURAL($n, exact: \"0:zero\") ->\n"
       "    [zero] keine\n"
       "    [one] ein Ding\n"
       "   *[other] { NUMBER($n, profile: \"plain\") } Dinge\n"
       "}\n"},
      {"en",
       "nelvo-en-greeting = Hello { NELVO_TEXT($name) }\n"
       "    .title = Greeting\n"
       "nelvo-en-count = { NELVO_PLURAL($n) ->\n"
       "    [one] one thing\n"
       "   *[other] { NUMBER($n, profile: \"plain\") } things\n"
       "}\n"},
  };
  for (const std::string locale : {"de", "en"}) {
    auto& outputs = artifact.manifest[locale];
    outputs["greeting"] = manifest_entry(locale, "nelvo-" + locale + "-greeting", {{"name", "str"}});
    // The title names the same internal message as the greeting but has an empty contract, since
    // its text uses no parameter.
    outputs["greeting.title"] = manifest_entry(locale, "nelvo-" + locale + "-greeting");
    outputs["count"] = manifest_entry(locale, "nelvo-" + locale + "-count", {{"n", "int"}});
  }
  auto formats = json::read_document(R"({"number":{"plain":{}}})", format_registry::read_format_registry);
  if (formats) artifact.formats = std::move(*formats);
  return sealed(std::move(artifact));
}

}  // namespace catalog_runtime_testing
