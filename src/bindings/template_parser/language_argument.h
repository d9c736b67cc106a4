#pragma once
// The `lang` argument shared by parse_template and compile_template. It is read in two
// steps, because parse_template converts its other arguments in between: first the text,
// then the language it names.
#include <optional>
#include <string_view>

#include "bindings/py_error.h"
#include "template_language/template_language.h"

namespace bindings {

// The text of a bound `lang` argument; absent when it was omitted or None. Anything but a
// str is a TypeError for argument 'lang'. The view lives as long as the argument.
PyResult<std::optional<std::string_view>> lang_text(PyObject* lang);

// Python when absent; ValueError "Unknown language: '{}'. Supported: python, js, php, go, rust"
// for a name that is not known (compared byte for byte).
PyResult<template_language::TemplateLanguage> parse_lang_argument(std::optional<std::string_view> text);

}  // namespace bindings
