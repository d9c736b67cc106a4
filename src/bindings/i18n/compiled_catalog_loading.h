#pragma once
// The one way a CompiledCatalog object comes into being: from an artifact text that loads.
#include <expected>
#include <string>

#include "bindings/i18n/i18n_classes.h"
#include "bindings/py_error.h"
#include "bindings/py_ref.h"

namespace bindings {

// The state of a catalog: `artifact_json`, which a compile has just sealed, and the runtime
// loaded from it, or the loader's diagnostic when the text does not load. Pure native work: it
// runs without the interpreter lock.
std::expected<CompiledCatalogState, i18n_common::I18nDiagnostic> load_compiled_catalog(std::string artifact_json);

// A new CompiledCatalog owning a loaded state.
PyResult<PyRef> new_compiled_catalog(CompiledCatalogState state);

}  // namespace bindings
