#pragma once
// The one way a CompiledCatalog object comes into being: from an artifact text that loads.
#include <expected>
#include <string>

#include "bindings/i18n/i18n_classes.h"
#include "bindings/py_error.h"
#include "bindings/py_ref.h"
#include "compiled_artifact/compile_result.h"

namespace bindings {

// The state of a catalog: `artifact_json`, which a compile has just sealed from `result`, and
// the runtime loaded from them, or the loader's diagnostic when they do not load. Pure native
// work: it runs without the interpreter lock.
std::expected<CompiledCatalogState, i18n_common::I18nDiagnostic> load_compiled_catalog(
    std::string artifact_json, compiled_artifact::CompileResult result);

// A new CompiledCatalog owning a loaded state.
PyResult<PyRef> new_compiled_catalog(CompiledCatalogState state);

}  // namespace bindings
