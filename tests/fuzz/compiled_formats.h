// The format profiles of a catalog compiled from a request, for the harnesses of localised input.
#pragma once
#include <cstdlib>
#include <string_view>
#include <utility>

#include "catalog_driver/catalog_driver.h"
#include "catalog_runtime/catalog_runtime.h"

namespace fuzz {

// Compiles `request` and keeps its runtime for the process (never destroyed, as the module keeps
// its own); a request that does not compile is a broken harness.
inline const format_registry::FormatRegistrySpec& compiled_formats(std::string_view request) {
  catalog_driver::CompilerState compiler;
  auto artifact = compiler.compile_artifact(request);
  if (!artifact) std::abort();
  auto loaded = catalog_runtime::load_compiled_artifact(*artifact);
  if (!loaded) std::abort();
  return (new catalog_runtime::CatalogRuntime(std::move(*loaded)))->formats;
}

}  // namespace fuzz
