#include "icu_locale/plural_category.h"

#include <unicode/numberformatter.h>

#include "icu_locale/icu_setup.h"

namespace icu_locale {

int visible_fraction_digits(std::string_view decimal) {
  const auto dot = decimal.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(decimal.size() - dot - 1);
}

std::expected<std::string, std::string> plural_category(const icu::PluralRules& rules, std::string_view decimal) {
  // The formatter keeps every written fraction digit (trailing zeros included) and never rounds.
  UErrorCode status = U_ZERO_ERROR;
  const auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
                             .precision(icu::number::Precision::minFraction(visible_fraction_digits(decimal)));
  const auto formatted =
      formatter.formatDecimal(icu::StringPiece(decimal.data(), static_cast<int32_t>(decimal.size())), status);
  if (failed(status)) return std::unexpected(error_text(status));
  const icu::UnicodeString category = rules.select(formatted, status);
  if (failed(status)) return std::unexpected(error_text(status));
  return to_utf8(category);
}

}  // namespace icu_locale
