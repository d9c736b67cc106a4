/*
 * Passes converted arguments to the number and percent parsers and hands back their JSON text or
 * diagnostic unchanged. Texts 0, 1 and 2 are the locale, the profile and the input.
 */
#include "bindings/i18n/compiled_catalog_number_input.h"

#include "number_input/number_input.h"

namespace bindings {

std::expected<std::string, i18n_common::I18nDiagnostic> parse_number_json_body(
    const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return number_input::parse_number_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

std::expected<std::string, i18n_common::I18nDiagnostic> parse_percent_json_body(
    const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return number_input::parse_percent_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

}  // namespace bindings
