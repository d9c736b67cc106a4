/*
 * Runs a compile as one fixed chain in which the request is used up step by step: link units,
 * locale and registry checks, cache update, graph, then outputs. Each step hands back either its
 * value or a diagnostic, and a diagnostic goes straight to the caller. The chain stops short of
 * the revision, so the public functions are thin wrappers that differ in how they finish: one
 * digests the result, one drops it, one writes it out as text. Callers must hold off other users
 * of the cache for the whole call, since it is changed in place.
 */
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "catalog_driver/driver_phases.h"
#include "compiled_artifact/artifact_json.h"
#include "format_registry/format_registry_validation.h"
#include "translation_graph/translation_graph.h"

namespace catalog_driver {
namespace {

using compiled_artifact::CompileResult;
using i18n_common::make_diagnostic;

// Runs ahead of the other phases, so a request refused here leaves the cache untouched. The
// version is tested first: a request with both a wrong version and no locales reports
// I18N_SCHEMA_VERSION.
Result<void> check_request_header(const CompileRequest& request) {
  if (request.schema_version != compiled_artifact::kCompiledSchemaVersion) {
    return std::unexpected(make_diagnostic("I18N_SCHEMA_VERSION", fmt::format("expected schema_version {}, got {}",
                                                                              compiled_artifact::kCompiledSchemaVersion,
                                                                              request.schema_version)));
  }
  if (request.active_locales.empty()) {
    return std::unexpected(make_diagnostic("I18N_NO_ACTIVE_LOCALES", "active_locales must not be empty"));
  }
  return {};
}

// Records the time since the previous mark under the name of the phase that just ended.
class PhaseClock {
 public:
  explicit PhaseClock(PhaseTimings* timings) : timings_(timings) {}
  // With marks 5 ms and 12 ms after construction, the entries read 5 and 7. The name is stored as
  // a view, so it must outlive the timings; the callers here pass string literals.
  void mark(std::string_view phase) {
    if (timings_ == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    timings_->emplace_back(phase, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }

 private:
  PhaseTimings* timings_;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Gives link_public_outputs the byte order it works in: "pt-BR", "de", "en" become "de", "en",
// "pt-BR". Repeated locales are not removed.
std::vector<std::string> sorted_locales(std::vector<std::string> locales) {
  std::sort(locales.begin(), locales.end());
  return locales;
}

// Everything of a compile but the revision, which the callers digest each their own way.
Result<CompileResult> compile_unsealed(CatalogCache& cache, CompileRequest request, PhaseClock& clock,
                                       LinkedOutputs kept) {
  if (auto checked = check_request_header(request); !checked) return std::unexpected(std::move(checked.error()));
  std::vector<CatalogInput> inputs;
  // Must come first: it adds the units' packages to the request and their catalogs to `inputs`,
  // which the locale check and the graph then read. Linked catalogs therefore stand before the
  // authored ones in `inputs`.
  if (auto linked = link_request_units(request, inputs); !linked) return std::unexpected(std::move(linked.error()));
  clock.mark("link units");
  if (auto checked = translation_graph::check_compile_locales(request, inputs); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // Done before the cache step, so that a rejected registry costs no cached parse.
  auto registry = format_registry::validate_format_registry(std::move(request.formats));
  if (!registry) return std::unexpected(std::move(registry.error()));
  clock.mark("locales and registry");

  // The locale check above needed the authored catalogs still in the request; from here on they
  // are reached through `inputs`.
  auto counts = update_catalog_cache(cache, std::exchange(request.catalogs, {}), inputs);
  if (!counts) return std::unexpected(std::move(counts.error()));
  clock.mark("parsed catalogs");

  auto graph = translation_graph::build_translation_graph(request, std::move(inputs));
  if (!graph) return std::unexpected(std::move(graph.error()));
  auto warnings = translation_graph::missing_param_type_warnings(*graph);
  if (!warnings) return std::unexpected(std::move(warnings.error()));
  const std::vector<catalog_records::OutputKey> outputs = translation_graph::list_public_outputs(*graph);
  clock.mark("translation graph");

  CompileResult result;
  // Reads the registry by reference, so the move of it into the result has to stay below this
  // call.
  auto linked = link_public_outputs(*graph, registry->registry, sorted_locales(std::move(request.active_locales)),
                                    outputs, kept, result);
  if (!linked) return std::unexpected(std::move(linked.error()));
  clock.mark("outputs, bundles and source maps");

  // Set field by field because link_public_outputs has already counted `linked_outputs` in the
  // same stats.
  result.stats.parsed_catalogs = counts->parsed;
  result.stats.reused_catalogs = counts->reused;
  result.stats.invalidated_catalogs = counts->invalidated;
  result.stats.evicted_catalogs = counts->evicted;
  result.diagnostics = std::move(*warnings);
  result.formats = std::move(registry->registry);
  result.formats_revision = std::move(registry->revision);
  return result;
}

}  // namespace

Result<CompileResult> compile_catalogs(CatalogCache& cache, CompileRequest request, PhaseTimings* timings) {
  PhaseClock clock(timings);
  auto result = compile_unsealed(cache, std::move(request), clock, LinkedOutputs::artifact);
  if (!result) return result;
  // Comes last because it digests the finished result; a field changed afterwards would no longer
  // match the revision.
  result->revision = compiled_artifact::artifact_revision(*result);
  clock.mark("revision");
  return result;
}

Result<void> check_catalogs_compile(CatalogCache& cache, CompileRequest request) {
  PhaseClock clock(nullptr);
  auto result = compile_unsealed(cache, std::move(request), clock, LinkedOutputs::checks_only);
  if (!result) return std::unexpected(std::move(result.error()));
  return {};
}

Result<SealedArtifact> compile_sealed_artifact(CatalogCache& cache, CompileRequest request, PhaseTimings* timings) {
  PhaseClock clock(timings);
  auto result = compile_unsealed(cache, std::move(request), clock, LinkedOutputs::artifact);
  if (!result) return std::unexpected(std::move(result.error()));
  // Sets the revision in the result as well as in the text, so the result may be moved out only
  // after this call.
  std::string text = compiled_artifact::seal_compile_result_json(*result);
  clock.mark("artifact text and revision");
  return SealedArtifact{std::move(text), std::move(*result)};
}

Result<std::string> compile_artifact_text(CatalogCache& cache, CompileRequest request, PhaseTimings* timings) {
  auto sealed = compile_sealed_artifact(cache, std::move(request), timings);
  if (!sealed) return std::unexpected(std::move(sealed.error()));
  return std::move(sealed->text);
}

}  // namespace catalog_driver
