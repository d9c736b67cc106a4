/*
 * Exposes the template formatter to Python as a `template_formatter` submodule: four functions,
 * the plan class and the exception type. `format_template` binds its one text argument, formats
 * with the interpreter lock released, then takes the lock back to build either the str or the
 * Python exception. The two embedded-format functions work as a pair, since the plan that
 * preparation yields is an argument of the finishing call. `register_template_formatter` puts all
 * of this on the parent module and stops at the first Python error.
 */
#include "bindings/classes.h"
#include "bindings/entry.h"
#include "bindings/exception_types.h"
#include "bindings/py_values.h"
#include "bindings/registration.h"
#include "bindings/released_lock.h"
#include "bindings/submodules.h"
#include "bindings/template_formatter/embedded_format_bindings.h"
#include "bindings/template_formatter/template_format_error.h"
#include "template_formatter/format_driver.h"

namespace bindings {
namespace {

// `true` marks the argument as required. The signature line in the docstring below repeats this
// table by hand, so a new parameter has to be added in both places.
constexpr Parameter kFormatTemplateParameters[] = {{"source", true, ParameterKind::positional_or_keyword}};
constexpr Signature kFormatTemplateSignature{"format_template", kFormatTemplateParameters};

PyResult<PyRef> format_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto source = bind_text(kFormatTemplateSignature, args, nargs, kwnames);
  if (!source) return std::unexpected(std::move(source.error()));
  // Nothing inside the lambda may touch a Python object, because other Python threads can run
  // meanwhile. That is why the argument is bound before this step and a refusal becomes a Python
  // exception only after it.
  auto formatted = without_interpreter_lock([&] { return template_formatter::format_source(*source); });
  if (!formatted) return std::unexpected(raise_template_format_error(std::move(formatted.error())));
  return new_str(*formatted);
}

// CPython keeps a pointer to a PyMethodDef for as long as the function object lives, so these
// definitions stand at namespace scope and not inside the registering function. The text before
// `--` is what `inspect.signature` reads.
PyMethodDef format_template_definition = function_definition<format_template>(
    "format_template",
    "format_template(source)\n--\n\n"
    "Format authored Nelvo template text without app discovery or global state.\n\n"
    "Raises `TemplateFormatError` with a stable `code`, optional UTF-8 byte\n"
    "`range`, and optional parser `diagnostic` when the formatter refuses the\n"
    "input.");

PyMethodDef python_expression_provider_definition = function_definition<python_expression_provider>(
    "python_expression_provider",
    "python_expression_provider()\n--\n\n"
    "Return the pinned identity of the built-in Python expression formatter.");

PyMethodDef prepare_embedded_format_definition = function_definition<prepare_embedded_format>(
    "prepare_embedded_format",
    "prepare_embedded_format(source)\n--\n\n"
    "Prepare structural Nelvo output and discover safe embedded provider regions.");

PyMethodDef finish_embedded_format_definition = function_definition<finish_embedded_format>(
    "finish_embedded_format",
    "finish_embedded_format(plan, results)\n--\n\n"
    "Validate provider replies and atomically compose the prepared plan.");

}  // namespace

PyResult<void> register_template_formatter(PyObject* parent) {
  auto module = new_submodule(
      "template_formatter",
      "Canonical formatting of template source.\n\n"
      "`format_template` formats and verifies a template; `prepare_embedded_format` and\n"
      "`finish_embedded_format` have script and style bodies formatted by providers of the\n"
      "caller's choice. Refusals raise `TemplateFormatError`, whose ranges are UTF-8 byte\n"
      "offsets into the source. A str holding a lone surrogate has no UTF-8 form and raises\n"
      "UnicodeEncodeError.");
  if (!module) return std::unexpected(std::move(module.error()));
  // A plain pointer, valid because `module` holds its reference until this function returns.
  PyObject* m = module->get();
  // The submodule is attached to its parent before it is filled, so a failure further down returns
  // an error while the parent already holds a partly filled submodule.
  if (auto r = add_submodule(parent, m); !r) return r;
  for (PyMethodDef* definition : {&format_template_definition, &python_expression_provider_definition,
                                  &prepare_embedded_format_definition, &finish_embedded_format_definition}) {
    if (auto r = add_function(m, *definition); !r) return r;
  }
  if (auto r = add_class(m, embedded_format_plan_cell()); !r) return r;
  return add_exception(m, "TemplateFormatError", template_format_error_type);
}

}  // namespace bindings
