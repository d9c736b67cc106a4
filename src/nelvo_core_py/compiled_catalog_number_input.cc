/*
 * Passes the converted arguments of the two input methods on to the native parsers. Texts are
 * taken by position (0 locale, 1 profile, 2 input), so the methods' parameters must keep that
 * order.
 */
#include "nelvo_core_py/compiled_catalog_number_input.h"

#include "number_input/number_input.h"

namespace nelvo_py {

std::expected<std::string, nelvo_i18n::I18nDiagnostic> parse_number_json_body(
    const nelvo_i18n::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return number_input::parse_number_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

std::expected<std::string, nelvo_i18n::I18nDiagnostic> parse_percent_json_body(
    const nelvo_i18n::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return number_input::parse_percent_json(registry, arguments.text(0), arguments.text(1), arguments.text(2));
}

}  // namespace nelvo_py
