#pragma once
// The one way a CompiledCatalog object comes into being: from an artifact text that loads.
#include <string>

#include "nelvo_core_py/py_error.h"
#include "nelvo_core_py/py_ref.h"

namespace nelvo_py {

// A new CompiledCatalog owning `artifact_json` and the runtime loaded from it; the loader's
// diagnostic raised as I18nCompileError when the text does not load.
PyResult<PyRef> new_compiled_catalog(std::string artifact_json);

}  // namespace nelvo_py
