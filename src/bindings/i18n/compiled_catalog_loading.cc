/*
 * Loads a sealed artifact into a runtime, then wraps the loaded state in a Python object. The
 * first step works without Python; the second takes the state over and needs the interpreter lock.
 */
#include "bindings/i18n/compiled_catalog_loading.h"

#include <utility>

#include "bindings/classes.h"
#include "bindings/record_object.h"
#include "catalog_runtime/catalog_runtime.h"

namespace bindings {

std::expected<CompiledCatalogState, i18n_common::I18nDiagnostic> load_compiled_catalog(
    std::string artifact_json, compiled_artifact::CompileResult result) {
  auto runtime = catalog_runtime::load_sealed_artifact(artifact_json, std::move(result));
  if (!runtime) return std::unexpected(std::move(runtime.error()));
  // The text is moved only now, because the loader above still reads it.
  return CompiledCatalogState{std::move(artifact_json), std::move(*runtime)};
}

PyResult<PyRef> new_compiled_catalog(CompiledCatalogState state) {
  PyTypeObject* type = compiled_catalog_cell().get_or_fault();
  if (type == nullptr) return fail_fetched();
  return new_record_object(type, std::move(state));
}

}  // namespace bindings
