/*
 * Resolves the `lang` argument in two calls: lang_text extracts the optional text, and
 * parse_lang_argument maps it to a language or a ValueError.
 */
#include "bindings/template_parser/language_argument.h"

#include <fmt/format.h>

#include "bindings/arguments.h"

namespace bindings {

PyResult<std::optional<std::string_view>> lang_text(PyObject* lang) {
  if (is_absent(lang)) return std::optional<std::string_view>();
  auto text = argument("lang", to_text(lang));
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string_view>(*text);
}

PyResult<template_language::TemplateLanguage> parse_lang_argument(std::optional<std::string_view> text) {
  if (!text) return template_language::TemplateLanguage::python;
  // An absent `lang` has already returned, so a failed lookup is an error and does not fall back
  // to Python.
  if (auto language = template_language::template_language_named(*text)) return *language;
  return fail(ErrorType::value, fmt::format("Unknown language: '{}'. Supported: python, js, php, go, rust", *text));
}

}  // namespace bindings
