#pragma once
// Artifacts written by hand: complete manifest entries, and re-sealing, so that a test can
// tamper with any field and still reach the check behind the two revisions.
#include <string>
#include <utility>
#include <vector>

#include "catalog_runtime/catalog_runtime.h"
#include "compiled_artifact/compile_result.h"
#include "compiled_artifact/manifest.h"

namespace catalog_runtime_testing {

using compiled_artifact::CompileResult;
using compiled_artifact::ManifestEntry;
using compiled_artifact::TextMap;

// An entry answered by `internal_id` in `bundle_locale`, with full ownership metadata and an
// interface that agrees with `contract` (parameter name to type name).
ManifestEntry manifest_entry(std::string bundle_locale, std::string internal_id, const TextMap& contract = {});

// One bundle "en" holding `linked_text`; under each of `locales`, one output per pair, named
// after its internal message, with that contract. Not sealed.
CompileResult single_bundle_artifact(std::string linked_text,
                                     const std::vector<std::pair<std::string, TextMap>>& outputs,
                                     const std::vector<std::string>& locales = {"en"});

// `artifact` with `formats_revision` and `revision` recomputed from its contents.
CompileResult sealed(CompileResult artifact);

// The artifact text of `artifact` sealed.
std::string sealed_text(const CompileResult& artifact);

// The runtime of `artifact` sealed; a test failure, and an empty runtime, when it does not load.
catalog_runtime::CatalogRuntime loaded(const CompileResult& artifact);

// Bundles "de" and "en", each with a greeting (a value and a title attribute) and a count
// message selecting on NELVO_PLURAL; the manifest has locales "de" and "en" with the outputs
// "greeting", "greeting.title" and "count"; one number profile "plain". Sealed.
CompileResult sample_artifact();

}  // namespace catalog_runtime_testing
