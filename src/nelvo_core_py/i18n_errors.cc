#include "nelvo_core_py/i18n_errors.h"

#include "nelvo_core_py/exception_attributes.h"
#include "nelvo_core_py/exception_types.h"
#include "nelvo_i18n/diagnostic_json.h"

namespace nelvo_py {

PyError raise_i18n_compile_error(nelvo_i18n::I18nDiagnostic diagnostic) {
  PyError error = PyError::pending(ErrorType::i18n_compile, diagnostic.message);
  // The instance is made now, because the attributes go on it; if making it failed, the error
  // already holds that failure, which has no code to carry.
  PyObject* exception = error.instance();
  auto type = i18n_compile_error_type();
  if (!type || !PyErr_GivenExceptionMatches(exception, *type)) return error;
  if (auto set = set_exception_code_attr(exception, diagnostic.code); !set) return std::move(set.error());
  auto json_set = set_exception_str_attr(exception, "diagnostic_json", nelvo_i18n::write_diagnostic_json(diagnostic));
  if (!json_set) return std::move(json_set.error());
  return error;
}

}  // namespace nelvo_py
