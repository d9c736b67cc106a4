/*
 * Turns a formatter failure into a Python exception that carries `code`, `message`, `range` and
 * `diagnostic` as attributes. The exception instance is made first and the attributes are set on
 * it one by one; if a step fails, that failure is returned in place of the format error. It works
 * on Python objects, so the interpreter lock must be held.
 */
#include "bindings/template_formatter/template_format_error.h"

#include "bindings/exception_attributes.h"
#include "bindings/exception_types.h"
#include "bindings/parse_diagnostic_class.h"

namespace bindings {

PyError raise_template_format_error(template_formatter::FormatError error) {
  PyError raised = PyError::pending(ErrorType::template_format, error.message);
  // The instance is made now, because the attributes go on it; when making it failed, the
  // error already holds that failure.
  PyObject* exception = raised.instance();
  auto type = template_format_error_type();
  // Making the instance can leave a different exception, which is returned as it is, without the
  // attributes.
  if (!type || !PyErr_GivenExceptionMatches(exception, *type)) return raised;
  if (auto r = set_exception_code_attr(exception, template_formatter::format_error_code(error.kind)); !r) {
    return std::move(r.error());
  }
  if (auto r = set_exception_str_attr(exception, "message", error.message); !r) return std::move(r.error());
  // The range is a (start, end) pair, or None when the error has no place in the source.
  PyRef range = error.range ? PyRef::steal(Py_BuildValue("(KK)", static_cast<unsigned long long>(error.range->start),
                                                         static_cast<unsigned long long>(error.range->end)))
                            : PyRef::borrow(Py_None);
  if (!range) return PyError::fetch();
  if (auto r = set_exception_attr(exception, "range", range.get()); !r) return std::move(r.error());
  if (!error.diagnostic) {
    // Set even when there is none, so a handler can read the attribute without testing for it.
    if (auto r = set_exception_none_attr(exception, "diagnostic"); !r) return std::move(r.error());
    return raised;
  }
  auto diagnostic = parse_diagnostic_to_py(std::move(*error.diagnostic));
  if (!diagnostic) return std::move(diagnostic.error());
  if (auto r = set_exception_diagnostic_attr(exception, std::move(*diagnostic)); !r) return std::move(r.error());
  return raised;
}

}  // namespace bindings
