/*
 * Assembles the Python submodule `i18n` and attaches it to the parent module. Registration creates
 * the module, then adds the two locale functions, the three classes through their type cells and
 * finally the exception type, and stops at the first step that fails.
 */
#include "bindings/classes.h"
#include "bindings/entry.h"
#include "bindings/exception_types.h"
#include "bindings/i18n/locale_bindings.h"
#include "bindings/registration.h"
#include "bindings/submodules.h"

namespace bindings {
namespace {

// A CPython function object keeps a pointer to its PyMethodDef, so this must have static storage,
// not be a local of register_i18n.
PyMethodDef canonicalize_locale_definition = function_definition<canonicalize_locale>(
    "canonicalize_locale",
    "canonicalize_locale(value)\n--\n\n"
    "Parse a strict Unicode BCP 47 locale identifier and apply CLDR aliases.");

PyMethodDef locale_direction_definition = function_definition<locale_direction>(
    "locale_direction",
    "locale_direction(value)\n--\n\n"
    "Return the writing direction derived from a canonical locale's likely script.");

}  // namespace

// There is no rollback: after a failure, what was added before it stays on the module.
PyResult<void> register_i18n(PyObject* parent) {
  auto module = new_submodule(
      "i18n",
      "The i18n engine over Fluent catalogs and ICU.\n\n"
      "`CatalogCompiler` compiles a JSON compile request of Fluent catalogs into a checked,\n"
      "revisioned `CompiledCatalog`, which resolves and formats messages and formats and parses\n"
      "locale values through named format profiles; `TextCatalog` checks one plain catalog;\n"
      "`canonicalize_locale` and `locale_direction` read BCP 47 identifiers. JSON crosses the\n"
      "boundary as text; positions in diagnostics are UTF-8 byte offsets. Failures of the\n"
      "compiler and catalog raise `I18nCompileError`.");
  if (!module) return std::unexpected(std::move(module.error()));
  // A plain pointer, valid while `module` above holds its reference.
  PyObject* m = module->get();
  if (auto r = add_submodule(parent, m); !r) return r;
  if (auto r = add_function(m, canonicalize_locale_definition); !r) return r;
  if (auto r = add_function(m, locale_direction_definition); !r) return r;
  for (TypeCell* cell : {&text_catalog_cell(), &catalog_compiler_cell(), &compiled_catalog_cell()}) {
    if (auto r = add_class(m, *cell); !r) return r;
  }
  return add_exception(m, "I18nCompileError", i18n_compile_error_type);
}

}  // namespace bindings
