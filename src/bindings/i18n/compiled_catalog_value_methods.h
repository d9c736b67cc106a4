#pragma once
// The bodies of CompiledCatalog's value formatting methods, in their parameter order.
#include "bindings/i18n/locale_value_method.h"

namespace bindings {

// format_number(locale, profile, value)
std::expected<std::string, i18n_common::I18nDiagnostic> format_number_body(const format_registry::FormatRegistrySpec&,
                                                                          const ConvertedArguments&);
// format_percent(locale, profile, value)
std::expected<std::string, i18n_common::I18nDiagnostic> format_percent_body(const format_registry::FormatRegistrySpec&,
                                                                           const ConvertedArguments&);
// format_currency(locale, profile, value, currency)
std::expected<std::string, i18n_common::I18nDiagnostic> format_currency_body(const format_registry::FormatRegistrySpec&,
                                                                            const ConvertedArguments&);
// format_list(locale, profile, values)
std::expected<std::string, i18n_common::I18nDiagnostic> format_list_body(const format_registry::FormatRegistrySpec&,
                                                                        const ConvertedArguments&);
// format_unit(locale, profile, value, unit)
std::expected<std::string, i18n_common::I18nDiagnostic> format_unit_body(const format_registry::FormatRegistrySpec&,
                                                                        const ConvertedArguments&);
// format_relative_time(locale, profile, value, unit)
std::expected<std::string, i18n_common::I18nDiagnostic> format_relative_time_body(
    const format_registry::FormatRegistrySpec&, const ConvertedArguments&);
// format_date(locale, profile, year, month, day)
std::expected<std::string, i18n_common::I18nDiagnostic> format_date_body(const format_registry::FormatRegistrySpec&,
                                                                        const ConvertedArguments&);
// format_time(locale, profile, hour, minute, second, nanosecond)
std::expected<std::string, i18n_common::I18nDiagnostic> format_time_body(const format_registry::FormatRegistrySpec&,
                                                                        const ConvertedArguments&);
// format_datetime(locale, profile, year, month, day, hour, minute, second, nanosecond, time_zone,
// offset_seconds, epoch_seconds)
std::expected<std::string, i18n_common::I18nDiagnostic> format_datetime_body(const format_registry::FormatRegistrySpec&,
                                                                            const ConvertedArguments&);

}  // namespace bindings
