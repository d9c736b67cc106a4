#include "icu_locale/plural_category.h"

#include <unicode/numberformatter.h>

#include <array>
#include <charconv>
#include <optional>

#include "icu_locale/icu_setup.h"

namespace icu_locale {
namespace {

using icu::number::LocalizedNumberFormatter;

// Integers of up to this many digits are exact as doubles, whose operands (no visible fraction
// digits) are the decimal's own.
constexpr std::size_t kExactDoubleDigits = 15;

// Formatters that keep exactly n fraction digits (trailing zeros included) and never round, for
// the common n. A formatter is built once and reused: ICU compiles a formatter only after it has
// served a few calls, and building one costs tens of microseconds. Built once under the compiler's
// one-time guard and shared by every thread: ICU makes a formatter's const calls (its compiling
// after a few calls included) safe from several threads at once.
constexpr int kCachedFractionDigits = 20;

LocalizedNumberFormatter operand_formatter(int fraction_digits) {
  return icu::number::NumberFormatter::withLocale(icu::Locale::getRoot())
      .precision(icu::number::Precision::minFraction(fraction_digits));
}

const LocalizedNumberFormatter& cached_operand_formatter(int fraction_digits) {
  // Never destroyed, as threads may still use them while the process exits.
  static const auto& formatters = *[] {
    auto* built = new std::array<LocalizedNumberFormatter, kCachedFractionDigits + 1>;
    for (int digits = 0; digits <= kCachedFractionDigits; ++digits) (*built)[digits] = operand_formatter(digits);
    return built;
  }();
  return formatters[fraction_digits];
}

// The integer a text of digits (after an optional "-") stands for, when a double holds it exactly.
std::optional<double> small_integer(std::string_view decimal) {
  const std::string_view digits = decimal.starts_with('-') ? decimal.substr(1) : decimal;
  if (digits.empty() || digits.size() > kExactDoubleDigits) return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<double>(value);
}

}  // namespace

int visible_fraction_digits(std::string_view decimal) {
  const auto dot = decimal.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(decimal.size() - dot - 1);
}

std::expected<std::string, std::string> plural_category(const icu::PluralRules& rules, std::string_view decimal) {
  UErrorCode status = U_ZERO_ERROR;
  if (const auto integer = small_integer(decimal)) {
    const icu::UnicodeString category = rules.select(*integer);
    return to_utf8(category);
  }
  const int fraction_digits = visible_fraction_digits(decimal);
  const icu::StringPiece piece(decimal.data(), static_cast<int32_t>(decimal.size()));
  const auto formatted = fraction_digits <= kCachedFractionDigits
                             ? cached_operand_formatter(fraction_digits).formatDecimal(piece, status)
                             : operand_formatter(fraction_digits).formatDecimal(piece, status);
  if (failed(status)) return std::unexpected(error_text(status));
  const icu::UnicodeString category = rules.select(formatted, status);
  if (failed(status)) return std::unexpected(error_text(status));
  return to_utf8(category);
}

}  // namespace icu_locale
