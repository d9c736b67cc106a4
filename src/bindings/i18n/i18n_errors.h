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

// What every i18n method does with the result of its body.
template <class T>
PyResult<T> i18n_result(std::expected<T, i18n_common::I18nDiagnostic> result) {
  if (!result) return std::unexpected(raise_i18n_compile_error(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace bindings
