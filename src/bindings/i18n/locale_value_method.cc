/*
 * Supplies the common frame for CompiledCatalog's locale-value methods: it binds and converts the
 * arguments, runs the given body on the catalog's formats and turns the outcome into a Python
 * string or exception.
 */
#include "bindings/i18n/locale_value_method.h"

#include <optional>

#include "bindings/i18n/i18n_classes.h"
#include "bindings/i18n/i18n_errors.h"
#include "bindings/py_values.h"
#include "bindings/released_lock.h"

namespace bindings {

PyResult<PyRef> run_locale_value_method(const MethodShape& shape, LocaleValueBody body, PyObject* self,
                                        PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  std::optional<SharedBorrow<CompiledCatalogState>> catalog;
  ConvertedArguments arguments;
  auto bound = arguments.bind_and_convert(shape, args, nargs, kwnames,
                                          [&] { return borrow_receiver(catalog, self, borrow_compiled_catalog); });
  if (!bound) return std::unexpected(std::move(bound.error()));
  // The body may run without the interpreter lock, so it must not touch Python objects;
  // i18n_result raises only after the lock is back.
  auto text = i18n_result(without_interpreter_lock_above(arguments.text_bytes(),
                                                         [&] { return body((**catalog).runtime.formats, arguments); }));
  if (!text) return std::unexpected(std::move(text.error()));
  return new_str(*text);
}

}  // namespace bindings
