#pragma once
// The binding side of the locale-value frame shared by every formatting and input method of
// CompiledCatalog: bind the call, take the catalog's shared borrow, convert every argument in
// parameter order (all of them, also those the chosen profile will not use), run the body over
// the catalog's format registry, and raise its diagnostic as I18nCompileError. The body runs
// the rest of the frame (profile, own check, locale, values, build, format) in the core.
#include <expected>
#include <string>

#include "bindings/i18n/i18n_arguments.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

namespace bindings {

// A method's body: the result text (a formatted value or a parse result's JSON), or the
// diagnostic to raise.
using LocaleValueBody = std::expected<std::string, i18n_common::I18nDiagnostic> (*)(
    const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments);

PyResult<PyRef> run_locale_value_method(const MethodShape& shape, LocaleValueBody body, PyObject* self,
                                        PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

template <const MethodShape& shape, LocaleValueBody body>
PyResult<PyRef> locale_value_method(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return run_locale_value_method(shape, body, self, args, nargs, kwnames);
}

}  // namespace bindings
