#pragma once
// The bodies of CompiledCatalog's date, time and date-time input methods, in their parameter
// order. Each returns the parse result's JSON; only problems of the profile, locale, data,
// calendar or layout are diagnostics.
#include "bindings/i18n/locale_value_method.h"

namespace bindings {

// parse_date_json(locale, profile, input)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_date_json_body(const format_registry::FormatRegistrySpec&,
                                                                            const ConvertedArguments&);
// parse_time_json(locale, profile, input)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_time_json_body(const format_registry::FormatRegistrySpec&,
                                                                            const ConvertedArguments&);
// parse_datetime_json(locale, profile, input)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_datetime_json_body(const format_registry::FormatRegistrySpec&,
                                                                                const ConvertedArguments&);
// parse_date_segments_json(locale, profile, year, month, day)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_date_segments_json_body(
    const format_registry::FormatRegistrySpec&, const ConvertedArguments&);
// parse_time_segments_json(locale, profile, hour, minute, second, day_period)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_time_segments_json_body(
    const format_registry::FormatRegistrySpec&, const ConvertedArguments&);
// parse_datetime_segments_json(locale, profile, year, month, day, hour, minute, second, day_period)
std::expected<std::string, i18n_common::I18nDiagnostic> parse_datetime_segments_json_body(
    const format_registry::FormatRegistrySpec&, const ConvertedArguments&);

}  // namespace bindings
