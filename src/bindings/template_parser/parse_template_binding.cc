/*
 * Parses template source for Python: arguments are bound and converted to C++ values, the parser
 * runs without the interpreter lock, and the result becomes a Python template or an exception. The
 * first failing step ends the call, so the order of conversions decides which error a caller with
 * several bad arguments sees. Parse errors become SyntaxError or ValueError with a diagnostic
 * attached, except a stack refusal, which becomes RecursionError.
 */
#include "bindings/template_parser/parse_template_binding.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "bindings/calling_host.h"
#include "bindings/exception_attributes.h"
#include "bindings/parse_diagnostic_class.h"
#include "bindings/released_lock.h"
#include "bindings/template_parser/field_conversions.h"
#include "bindings/template_parser/language_argument.h"
#include "bindings/template_parser/tag_rules_class.h"
#include "template_parser/template_parser.h"

namespace bindings {
namespace {

// The flag after each name marks it as required: `input` must be given, the other two may be
// omitted.
constexpr Parameter kParameters[] = {{"input", true, ParameterKind::positional_or_keyword},
                                     {"lang", false, ParameterKind::positional_or_keyword},
                                     {"user_rules", false, ParameterKind::positional_or_keyword}};
constexpr Signature kSignature{"parse_template", kParameters};

// The exception for a parse error: SyntaxError or ValueError, carrying the diagnostic.
PyError parse_error_exception(const template_grammar::ParseError& error) {
  template_grammar::ParseDiagnostic record = template_grammar::to_parse_diagnostic(error);
  PyError exception =
      PyError::pending(std::holds_alternative<template_grammar::SyntaxError>(error) ? ErrorType::syntax : ErrorType::value, record.message);
  // `record` is moved from here, so the exception, which needs its message, has to be made first.
  // If building or attaching the diagnostic fails, that failure is returned in place of the parse
  // error.
  auto diagnostic = parse_diagnostic_to_py(std::move(record));
  if (!diagnostic) return std::move(diagnostic.error());
  PyObject* instance = exception.instance();
  if (auto r = set_exception_diagnostic_attr(instance, std::move(*diagnostic)); !r) return std::move(r.error());
  return exception;
}

}  // namespace

PyResult<PyRef> parse_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<3>(kSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  PyObject* input_object = (*bound)[0];
  PyObject* lang_object = (*bound)[1];
  PyObject* user_rules_object = (*bound)[2];
  auto input = argument("input", to_text(input_object));
  if (!input) return std::unexpected(std::move(input.error()));
  auto lang = lang_text(lang_object);
  if (!lang) return std::unexpected(std::move(lang.error()));
  std::optional<tag_vocabulary::TagRulesMap> user_rules;
  if (!is_absent(user_rules_object)) {
    auto rules = argument("user_rules", user_rules_from_python(user_rules_object));
    if (!rules) return std::unexpected(std::move(rules.error()));
    user_rules = std::move(*rules);
  }
  // The name is checked only after user_rules is converted: given both an unknown language and
  // malformed rules, the caller sees the error about the rules.
  auto language = parse_lang_argument(*lang);
  if (!language) return std::unexpected(std::move(language.error()));
  auto host = calling_host(*input);
  if (!host) return std::unexpected(std::move(host.error()));
  // Python objects must not be used without the lock, so every argument is converted before this
  // point. A null rules pointer tells the parser that user_rules was omitted or None.
  auto parsed = without_interpreter_lock([&] {
    return template_parser::parse_template_source(*input, *language, user_rules ? &*user_rules : nullptr, *host);
  });
  if (!parsed) {
    // A refusal for the stack is no verdict on the page: RecursionError, in the parser's words.
    if (const auto* refusal = std::get_if<template_grammar::StackRefusal>(&parsed.error())) {
      return fail(ErrorType::recursion, refusal->message);
    }
    return std::unexpected(parse_error_exception(parsed.error()));
  }
  return template_to_python(std::move(*parsed));
}

}  // namespace bindings
