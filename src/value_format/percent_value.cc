// format_percent: the ratio times 100, written by our number writer in the locale's percent
// notation between its percent affixes (the notation and affixes percent input reads).
#include <fmt/format.h>

#include <algorithm>

#include "locale_value_frame/locale_value_frame.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/number_parser_data.h"
#include "locale_numbers/percent_format.h"
#include "value_format/value_format.h"
#include "value_format/value_support.h"

namespace value_format {
namespace {

constexpr std::string_view kKind = "percent";

// The ratio times 100: the digits and both ends of the shown range move two places up; leading
// zeros are no longer shown (one integer zero below 1) and the fraction keeps the digits the
// ratio wrote beyond its second (0.250 gives 25.0, 0.001 gives 0.1). A zero ratio never fails.
std::expected<ExactDecimal, I18nDiagnostic> ratio_to_percentage(ExactDecimal ratio) {
  const int lowest = std::min(ratio.lowest_shown() + 2, 0);
  const bool was_zero = ratio.is_zero();
  if (!ratio.shift(2) && !was_zero) {
    return std::unexpected(
        i18n_common::make_diagnostic("I18N_PERCENT_VALUE", "percent ratio is too large to multiply by 100"));
  }
  ratio.set_shown_range(ratio.is_zero() ? 0 : std::max(ratio.magnitude(), 0), lowest);
  return ratio;
}

}  // namespace

FormatResult format_percent(const FormatRegistrySpec& registry, ValueCall call, std::string_view value) {
  return locale_value_frame::run_locale_value(
      kKind, registry.percent, call.profile, call.locale, locale_value_frame::no_argument_check,
      [&](const format_registry::PercentProfile&, const icu::Locale& locale) -> FormatResult {
        // The numbering system comes first, with the failures of percent input's own data.
        const auto data = locale_numbers::locale_number_data(locale);
        if (!data) return std::unexpected(locale_numbers::number_data_diagnostic(data.error(), "number parser", call.profile));
        auto ratio = read_value(value);
        if (!ratio) return std::unexpected(ratio.error());
        const auto percentage = ratio_to_percentage(std::move(*ratio));
        if (!percentage) return std::unexpected(percentage.error());
        const auto format = locale_numbers::locale_percent_format(locale, **data);
        if (!format) return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, format.error()));
        return locale_numbers::write_localized_percent(**format, *percentage);
      });
}

}  // namespace value_format
