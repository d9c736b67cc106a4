/*
 * Turns a Python call into a native template compilation and its result back into a Python string.
 * Arguments are bound, the template is borrowed and the language parsed while the interpreter lock
 * is held; the compiler then runs without it. The first failing step decides the error.
 */
#include "nelvo_core_py/compile_template_binding.h"

#include <fmt/format.h>

#include "compiler/code_generation.h"
#include "nelvo_core_py/classes.h"
#include "nelvo_core_py/field_conversions.h"
#include "nelvo_core_py/language_argument.h"
#include "nelvo_core_py/record_object.h"
#include "nelvo_core_py/released_lock.h"

namespace nelvo_py {
namespace {

namespace tree = nelvo_template_parser;

// The order here is the order in which `bind` fills its result, which the function unpacks by
// position.
constexpr Parameter kParameters[] = {{"template", true, ParameterKind::positional_or_keyword},
                                     {"lang", false, ParameterKind::positional_or_keyword}};
constexpr Signature kSignature{"compile_template", kParameters};

std::unexpected<PyError> compile_failure(ErrorType type, std::string_view message) {
  return fail(type, fmt::format("Compile error: {}", message));
}

}  // namespace

PyResult<PyRef> compile_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<2>(kSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto [template_object, lang] = *bound;

  // The compiler reads the tree in place, under a shared borrow held until it is done; the
  // caller's object is left as it was.
  auto record = argument("template", borrow_shared<tree::Template>(template_object, template_cell()));
  if (!record) return std::unexpected(std::move(record.error()));
  auto text = lang_text(lang);
  if (!text) return std::unexpected(std::move(text.error()));
  auto language = parse_lang_argument(*text);
  if (!language) return std::unexpected(std::move(language.error()));

  // The lock is released in here, so the lambda may touch only native data: the parsed language
  // and the borrowed tree.
  auto source = without_interpreter_lock([&] { return tree::compile_template_code(*language, **record); });
  if (!source) {
    const tree::CompileError& error = source.error();
    // Syntax errors keep a type of their own; every other kind of compile error becomes a value
    // error.
    return compile_failure(error.kind == tree::CompileErrorKind::Syntax ? ErrorType::syntax : ErrorType::value,
                           error.message);
  }
  return to_python(*source);
}

}  // namespace nelvo_py
