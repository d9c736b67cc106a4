#pragma once
// The bodies of CompiledCatalog's number and percent input methods.
#include "bindings/i18n/locale_value_method.h"

namespace bindings {

// parse_number_json(locale, profile, input)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_number_json_body(const format_registry::FormatRegistrySpec&,
                                                                              const ConvertedArguments&);
// parse_percent_json(locale, profile, input)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_percent_json_body(const format_registry::FormatRegistrySpec&,
                                                                               const ConvertedArguments&);

}  // namespace bindings
