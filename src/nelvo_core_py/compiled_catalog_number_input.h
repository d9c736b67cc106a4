#pragma once
// The bodies of CompiledCatalog's number and percent input methods.
#include "nelvo_core_py/locale_value_method.h"

namespace nelvo_py {

// parse_number_json(locale, profile, input)
std::expected<std::string, nelvo_i18n::I18nDiagnostic> parse_number_json_body(const nelvo_i18n::FormatRegistrySpec&,
                                                                              const ConvertedArguments&);
// parse_percent_json(locale, profile, input)
std::expected<std::string, nelvo_i18n::I18nDiagnostic> parse_percent_json_body(const nelvo_i18n::FormatRegistrySpec&,
                                                                               const ConvertedArguments&);

}  // namespace nelvo_py
