/*
 * Makes a catalog object in two steps: native loading of the artifact text, then wrapping the
 * loaded state in a Python object, which needs the interpreter lock.
 */
#include "nelvo_core_py/compiled_catalog_loading.h"

#include <utility>

#include "catalog_runtime/catalog_runtime.h"
#include "nelvo_core_py/classes.h"
#include "nelvo_core_py/record_object.h"

namespace nelvo_py {

std::expected<CompiledCatalogState, nelvo_i18n::I18nDiagnostic> load_compiled_catalog(std::string artifact_json) {
  auto runtime = catalog_runtime::load_compiled_artifact(artifact_json);
  if (!runtime) return std::unexpected(std::move(runtime.error()));
  // The text is moved only after the loader has read it, so the state keeps the very text it was
  // loaded from.
  return CompiledCatalogState{std::move(artifact_json), std::move(*runtime)};
}

PyResult<PyRef> new_compiled_catalog(CompiledCatalogState state) {
  PyTypeObject* type = compiled_catalog_cell().get_or_fault();
  if (type == nullptr) return fail_fetched();
  return new_record_object(type, std::move(state));
}

}  // namespace nelvo_py
