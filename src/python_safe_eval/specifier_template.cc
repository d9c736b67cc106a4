/*
 * Decides whether str.format can read a nested field's format specifier in place, by looking in
 * the parsed f-string elements for braces and for deeper fields.
 */
#include "python_safe_eval/specifier_template.h"

#include <algorithm>
#include <string_view>

namespace python_safe_eval {
namespace {

bool has_brace(std::string_view text) { return text.find_first_of("{}") != std::string_view::npos; }

}  // namespace

bool readable_inside_spec(const std::vector<python_syntax::FStringElement>& elements) {
  return std::ranges::none_of(elements, [](const python_syntax::FStringElement& element) {
    if (!element.is_field) return has_brace(element.literal);
    return has_brace(element.debug_text) ||
           std::ranges::any_of(element.format_spec, [](const python_syntax::FStringElement& inner) {
             // In `{x:{y:{z:{w}}}}`, taking y's specifier as `elements`, z is allowed but w is one
             // level too deep.
             return inner.is_field || has_brace(inner.literal);
           });
  });
}

bool has_nested_fields(const python_syntax::FStringElement& field) {
  return std::ranges::any_of(field.format_spec, &python_syntax::FStringElement::is_field);
}

}  // namespace python_safe_eval
