#include "nelvo_core_py/compiled_catalog_loading.h"

#include <utility>

#include "catalog_runtime/catalog_runtime.h"
#include "nelvo_core_py/classes.h"
#include "nelvo_core_py/i18n_classes.h"
#include "nelvo_core_py/i18n_errors.h"
#include "nelvo_core_py/record_object.h"

namespace nelvo_py {

PyResult<PyRef> new_compiled_catalog(std::string artifact_json) {
  auto runtime = i18n_result(catalog_runtime::load_compiled_artifact(artifact_json));
  if (!runtime) return std::unexpected(std::move(runtime.error()));
  PyTypeObject* type = compiled_catalog_cell().get_or_fault();
  if (type == nullptr) return fail_fetched();
  return new_record_object(type, CompiledCatalogState{std::move(artifact_json), std::move(*runtime)});
}

}  // namespace nelvo_py
