#pragma once
// What the bodies of the i18n classes' methods reach: the state each object holds, and the
// shared borrow of that state (a type check of the receiver, then a reader's share of its
// counter, given back when the holder goes away).
#include <memory>
#include <string>

#include "bindings/record_object.h"
#include "catalog_driver/catalog_driver.h"
#include "catalog_runtime/catalog_runtime.h"
#include "i18n_common/text_catalog.h"

namespace bindings {

// A loaded catalog: the artifact text as compile wrote it and the runtime loaded from it
// (load_compiled_catalog makes both).
struct CompiledCatalogState {
  std::string artifact_json;
  // The runtime's `formats` are the profiles the locale-value methods look their profiles up in.
  catalog_runtime::CatalogRuntime runtime;
};

// The compiler's parsed-catalog cache behind its lock. Boxed: the lock cannot move, and the
// calls of a shared borrow change the cache.
struct CatalogCompilerState {
  std::unique_ptr<catalog_driver::CompilerState> compiler = std::make_unique<catalog_driver::CompilerState>();
};

// The one-locale catalog of plain-text messages and the text naming where it came from.
struct TextCatalogState {
  i18n_common::TextCatalog catalog;
};

PyResult<SharedBorrow<CompiledCatalogState>> borrow_compiled_catalog(PyObject* object);
PyResult<SharedBorrow<CatalogCompilerState>> borrow_catalog_compiler(PyObject* object);
PyResult<SharedBorrow<TextCatalogState>> borrow_text_catalog(PyObject* object);

}  // namespace bindings
