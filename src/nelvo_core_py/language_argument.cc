/*
 * Reads a language argument in two steps: lang_text gets the optional text from the Python object,
 * and parse_lang_argument maps that text to a template language.
 */
#include "nelvo_core_py/language_argument.h"

#include <fmt/format.h>

#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

PyResult<std::optional<std::string_view>> lang_text(PyObject* lang) {
  if (is_absent(lang)) return std::optional<std::string_view>();
  auto text = argument("lang", to_text(lang));
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string_view>(*text);
}

PyResult<nelvo_template_parser::TemplateLanguage> parse_lang_argument(std::optional<std::string_view> text) {
  // Only an absent text selects python; an empty one goes through the lookup like any other.
  if (!text) return nelvo_template_parser::TemplateLanguage::python;
  if (auto language = nelvo_template_parser::template_language_named(*text)) return *language;
  return fail(ErrorType::value, fmt::format("Unknown language: '{}'. Supported: python, js, php, go, rust", *text));
}

}  // namespace nelvo_py
