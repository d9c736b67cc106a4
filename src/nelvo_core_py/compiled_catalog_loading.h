#pragma once
// The one way a CompiledCatalog object comes into being: from an artifact text that loads.
#include <expected>
#include <string>

#include "nelvo_core_py/i18n_classes.h"
#include "nelvo_core_py/py_error.h"
#include "nelvo_core_py/py_ref.h"

namespace nelvo_py {

// The state of a catalog: `artifact_json` and the runtime loaded from it, or the loader's
// diagnostic when the text does not load. Pure native work: it runs without the interpreter lock.
std::expected<CompiledCatalogState, nelvo_i18n::I18nDiagnostic> load_compiled_catalog(std::string artifact_json);

// A new CompiledCatalog owning a loaded state.
PyResult<PyRef> new_compiled_catalog(CompiledCatalogState state);

}  // namespace nelvo_py
