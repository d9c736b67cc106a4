// The operations behind CompiledCatalog's number and percent input methods: the locale-value
// frame (profile, locale), the locale's parser data, then the input.
#include "locale_value_frame/locale_value_frame.h"
#include "number_input/number_input.h"

namespace number_input {

using i18n_common::I18nDiagnostic;

// A wrong input still comes back on the success side, as JSON with a state and a reason; the error
// side carries diagnostics about the call itself.
std::expected<std::string, I18nDiagnostic> parse_number_json(const format_registry::FormatRegistrySpec& registry,
                                                             std::string_view locale, std::string_view profile,
                                                             std::string_view input) {
  return locale_value_frame::run_locale_value(
      {"number", "number parser"}, registry.number, profile, locale, locale_value_frame::no_argument_check,
      [&](const format_registry::NumberProfile& found,
          const icu::Locale& format_locale) -> std::expected<std::string, I18nDiagnostic> {
        // Loads by `format_locale`, the locale the frame hands over, not by the caller's raw
        // `locale` text. Failed data ends the call before the input is looked at.
        const auto data = locale_numbers::load_number_parser_data(format_locale, profile);
        if (!data) return std::unexpected(data.error());
        // `notation` from the profile decides whether an exponent such as "1e3" is read as one or
        // refused.
        return write_number_parse_result(parse_number_input(*data, found.input.notation, input));
      });
}

// Takes the same path as the number method, but over the percent profiles.
std::expected<std::string, I18nDiagnostic> parse_percent_json(const format_registry::FormatRegistrySpec& registry,
                                                              std::string_view locale, std::string_view profile,
                                                              std::string_view input) {
  return locale_value_frame::run_locale_value(
      {"percent", "percent parser"}, registry.percent, profile, locale, locale_value_frame::no_argument_check,
      [&](const format_registry::PercentProfile& found,
          const icu::Locale& format_locale) -> std::expected<std::string, I18nDiagnostic> {
        // This data holds the locale's affix patterns as well as its number data, as the sign may
        // stand on either side of the digits.
        const auto data = locale_numbers::build_percent_parser(format_locale, profile);
        if (!data) return std::unexpected(data.error());
        return write_number_parse_result(parse_percent_input(*data, found.input.affix, input));
      });
}

}  // namespace number_input
