#pragma once
#include <expected>
#include <utility>

#include "bindings/py_error.h"
#include "i18n_common/diagnostic.h"

namespace bindings {

// The I18nCompileError of a diagnostic: its message as the single argument, `code` and
// `diagnostic_json` set before anyone sees it. When an attribute cannot be set, that failure
// is the error instead.
PyError raise_i18n_compile_error(i18n_common::I18nDiagnostic diagnostic);

// The RecursionError of a refusal for the calling thread's stack: its message, then where in a
// catalog it was refused, if it was (" in {path} at line {line} column {column}").
PyError raise_stack_refusal(const i18n_common::I18nDiagnostic& refusal);

// What every i18n method does with the result of its body: a diagnostic is raised as
// I18nCompileError, but a refusal for the calling thread's stack, which is no verdict on the
// input, as RecursionError.
template <class T>
PyResult<T> i18n_result(std::expected<T, i18n_common::I18nDiagnostic> result) {
  if (!result && result.error().for_stack) return std::unexpected(raise_stack_refusal(result.error()));
  if (!result) return std::unexpected(raise_i18n_compile_error(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace bindings
