#pragma once
#include <expected>
#include <utility>

#include "nelvo_core_py/py_error.h"
#include "nelvo_i18n/diagnostic.h"

namespace nelvo_py {

// The I18nCompileError of a diagnostic: its message as the single argument, `code` and
// `diagnostic_json` set before anyone sees it. When an attribute cannot be set, that failure
// is the error instead.
PyError raise_i18n_compile_error(nelvo_i18n::I18nDiagnostic diagnostic);

// What every i18n method does with the result of its body.
template <class T>
PyResult<T> i18n_result(std::expected<T, nelvo_i18n::I18nDiagnostic> result) {
  if (!result) return std::unexpected(raise_i18n_compile_error(std::move(result.error())));
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

}  // namespace nelvo_py
