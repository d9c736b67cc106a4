#include "bindings/i18n/i18n_errors.h"

#include <fmt/format.h>

#include <string>

#include "bindings/exception_attributes.h"
#include "bindings/exception_types.h"
#include "i18n_common/diagnostic_json.h"

namespace bindings {

PyError raise_i18n_compile_error(i18n_common::I18nDiagnostic diagnostic) {
  PyError error = PyError::pending(ErrorType::i18n_compile, diagnostic.message);
  // The instance is made now, because the attributes go on it; if making it failed, the error
  // already holds that failure, which has no code to carry.
  PyObject* exception = error.instance();
  auto type = i18n_compile_error_type();
  if (!type || !PyErr_GivenExceptionMatches(exception, *type)) return error;
  if (auto set = set_exception_code_attr(exception, diagnostic.code); !set) return std::move(set.error());
  auto json_set = set_exception_str_attr(exception, "diagnostic_json", i18n_common::write_diagnostic_json(diagnostic));
  if (!json_set) return std::move(json_set.error());
  return error;
}

PyError raise_stack_refusal(const i18n_common::I18nDiagnostic& refusal) {
  std::string text = refusal.message;
  if (refusal.path) {
    text += fmt::format(" in {}", *refusal.path);
    if (refusal.line && refusal.column) text += fmt::format(" at line {} column {}", *refusal.line, *refusal.column);
  }
  return PyError::pending(ErrorType::recursion, text);
}

}  // namespace bindings
