/*
 * Compiles a parsed template object to code text for Python callers. The template and language
 * arguments are checked in turn, the compiler runs with the interpreter lock released, and its
 * result comes back as a str or as a SyntaxError or ValueError.
 */
#include "bindings/template_parser/compile_template_binding.h"

#include <fmt/format.h>

#include "bindings/classes.h"
#include "bindings/record_object.h"
#include "bindings/released_lock.h"
#include "bindings/template_parser/field_conversions.h"
#include "bindings/template_parser/language_argument.h"
#include "template_compiler/code_generation.h"

namespace bindings {
namespace {

// `template` is required and `lang` may be left out; both can be given by position or by keyword.
constexpr Parameter kParameters[] = {{"template", true, ParameterKind::positional_or_keyword},
                                     {"lang", false, ParameterKind::positional_or_keyword}};
constexpr Signature kSignature{"compile_template", kParameters};

// Gives both kinds of compiler error the same prefix, so a message "bad tag" reaches Python as
// "Compile error: bad tag".
std::unexpected<PyError> compile_failure(ErrorType type, std::string_view message) {
  return fail(type, fmt::format("Compile error: {}", message));
}

}  // namespace

PyResult<PyRef> compile_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<2>(kSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  PyObject* template_object = (*bound)[0];
  PyObject* lang = (*bound)[1];

  // The compiler reads the tree in place, under a shared borrow held until it is done; the
  // caller's object is left as it was.
  auto record = argument("template", borrow_shared<template_tree::Template>(template_object, template_cell()));
  if (!record) return std::unexpected(std::move(record.error()));
  auto text = lang_text(lang);
  if (!text) return std::unexpected(std::move(text.error()));
  auto language = parse_lang_argument(*text);
  if (!language) return std::unexpected(std::move(language.error()));

  // `record` must outlive this call, as the compiler works on the borrowed tree itself while other
  // Python threads may run.
  auto source = without_interpreter_lock([&] { return template_compiler::compile_template_code(*language, **record); });
  if (!source) {
    const template_compiler::CompileError& error = source.error();
    // Only the Syntax kind becomes SyntaxError; every other kind is reported as ValueError.
    return compile_failure(error.kind == template_compiler::CompileErrorKind::Syntax ? ErrorType::syntax : ErrorType::value,
                           error.message);
  }
  return to_python(*source);
}

}  // namespace bindings
