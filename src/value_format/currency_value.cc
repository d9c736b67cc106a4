// format_currency: the amount rounded to the currency's standard fraction digits, written by our
// number writer in the notation of ICU's currency formatter for the locale and currency (the
// currency pattern's grouping, the money separators) between the affixes that formatter puts
// around a number (short symbol, CLDR currency spacing included).
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_value_frame/locale_value_frame.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/written_notation.h"
#include "unicode/debug_escape.h"
#include "value_format/value_format.h"
#include "value_format/value_support.h"

namespace value_format {
namespace {

constexpr std::string_view kKind = "currency";

struct CurrencyDigits {
  int fraction_digits = 2;
  long long increment = 0;  // in units of the last fraction digit
};

// How the locale writes an amount of one currency, and the currency's digits, which ICU looks up
// anew on every call (a microsecond, more than the rest of a cached call).
struct CurrencyFormat {
  locale_numbers::WrittenNotation notation;
  int fraction_digits = 2;  // its increment is 0: no format is kept for a currency with another
};

std::size_t memory_size(const CurrencyFormat& format) {
  return sizeof(format) - sizeof(format.notation) + locale_numbers::memory_size(format.notation);
}

std::expected<void, I18nDiagnostic> check_currency_code(std::string_view code) {
  const bool valid =
      code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (valid) return {};
  return std::unexpected(i18n_common::make_diagnostic(
      "I18N_CURRENCY_CODE",
      fmt::format("currency code must be exactly three uppercase ASCII letters; got {}", unicode::debug_quoted(code))));
}

// ISO 4217 standard (non-cash) digits and increment; ICU answers 2 and 0 for codes it does not
// list.
std::expected<CurrencyDigits, std::string> currency_digits(const char16_t (&code)[4]) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t digits = ucurr_getDefaultFractionDigitsForUsage(code, UCURR_USAGE_STANDARD, &status);
  const double increment = ucurr_getRoundingIncrementForUsage(code, UCURR_USAGE_STANDARD, &status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  return CurrencyDigits{digits, std::llround(increment * std::pow(10.0, digits))};
}

std::expected<CurrencyFormat, std::string> build_currency_format(const icu::Locale& locale, const char16_t (&code)[4],
                                                                 const locale_numbers::LocaleNumberData& numbers,
                                                                 int fraction_digits) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::CurrencyUnit unit(code, status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  auto notation = locale_numbers::notation_written_by(
      numbers, icu::number::NumberFormatter::withLocale(locale)
                   .unit(unit)
                   .unitWidth(UNUM_UNIT_WIDTH_SHORT));
  if (!notation) return std::unexpected(std::move(notation.error()));
  return CurrencyFormat{std::move(*notation), fraction_digits};
}

// Shared by every thread: the cache locks itself, and its entries are never changed. An entry
// takes about 1,100 bytes: 16 MiB keeps some 15,000, every locale ICU has with a price list's
// dozen currencies and room to spare.
locale_numbers::LocaleDataCache<CurrencyFormat>& currency_format_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<CurrencyFormat>(
      "currency formats", 16 << 20, memory_size);
  return cache;
}

// Half away from zero at the d-th fraction digit, exactly d fraction digits shown.
std::expected<ExactDecimal, I18nDiagnostic> round_amount(ExactDecimal amount, int fraction_digits,
                                                         std::string_view value_text) {
  if (!amount.round_half_away_from_zero(-fraction_digits)) {
    return std::unexpected(format_registry::exact_decimal_value_error(
        value_text, locale_numbers::error_text(locale_numbers::ExactDecimalError::limit)));
  }
  amount.set_shown_range(amount.highest_shown(), -fraction_digits);
  return amount;
}

}  // namespace

FormatResult format_currency(const FormatRegistrySpec& registry, ValueCall call, std::string_view value,
                             std::string_view currency) {
  return locale_value_frame::run_locale_value(
      kKind, registry.currency, call.profile, call.locale, [&](const auto&) { return check_currency_code(currency); },
      [&](const format_registry::EmptyProfile&, const icu::Locale& locale) -> FormatResult {
        auto amount = read_value(value);
        if (!amount) return std::unexpected(amount.error());
        const auto write = [&](const CurrencyFormat& format) -> FormatResult {
          const auto rounded = round_amount(std::move(*amount), format.fraction_digits, value);
          if (!rounded) return std::unexpected(rounded.error());
          return locale_numbers::write_in_notation(format.notation, *rounded);
        };
        using icu_locale::LocaleData;
        const std::string key = fmt::format("{}\x1f{}", icu_locale::name_read_for(locale, LocaleData::money), currency);
        if (const auto format = currency_format_cache().find(key)) return write(*format);
        // Reading the digits, the locale's numbers and the format may all load data.
        if (auto room = locale_value_frame::check_room_to_load(kKind, call.profile); !room) {
          return std::unexpected(room.error());
        }
        const char16_t code[4] = {static_cast<char16_t>(currency[0]), static_cast<char16_t>(currency[1]),
                                  static_cast<char16_t>(currency[2]), 0};
        const auto digits = currency_digits(code);
        if (!digits) return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, digits.error()));
        if (digits->increment != 0) {
          return std::unexpected(i18n_common::make_diagnostic(
              "I18N_CURRENCY_ROUNDING_UNRATIFIED",
              fmt::format("currency {} requires rounding increment {}, which is not checked yet",
                          unicode::debug_quoted(currency), digits->increment)));
        }
        // The amount is rounded before the locale's data is read, as on a hit.
        if (auto rounded = round_amount(*amount, digits->fraction_digits, value); !rounded) {
          return std::unexpected(rounded.error());
        }
        const auto data = number_data_for(locale, kKind, call.profile);
        if (!data) return std::unexpected(data.error());
        // Kept with insert, not get: the lookup above counted this request once already.
        auto built = build_currency_format(icu_locale::locale_read_for(locale, LocaleData::money), code, **data,
                                           digits->fraction_digits);
        if (!built) {
          return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, built.error()));
        }
        return write(*currency_format_cache().insert(key, std::make_shared<const CurrencyFormat>(std::move(*built))));
      });
}

}  // namespace value_format
