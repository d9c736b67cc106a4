/*
 * Builds a locale's number notation from ICU and hands it out as shared, unchanging entries of a
 * cache. A request goes through locale_number_data, which looks the locale up by name and, on a
 * miss, runs build_locale_number_data. That takes the separators and digits from ICU's symbol
 * tables, and the sign affixes and grouping from probe numbers that ICU formats. Failures travel
 * as NumberDataError until number_data_diagnostic turns them into a diagnostic for a named
 * profile.
 */
#include "locale_numbers/number_parser_data.h"

#include <fmt/format.h>
#include <unicode/dcfmtsym.h>
#include <unicode/numberformatter.h>
#include <unicode/numsys.h>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/number_probe.h"
#include "unicode/debug_escape.h"

namespace locale_numbers {

using format_registry::profile_construction_error;
using i18n_common::make_diagnostic;

namespace {

using Symbol = icu::DecimalFormatSymbols::ENumberFormatSymbol;

// ICU's digit symbols are not in one run: zero stands apart from one to nine.
constexpr std::array<Symbol, 10> digit_symbols = {
    Symbol::kZeroDigitSymbol,  Symbol::kOneDigitSymbol,   Symbol::kTwoDigitSymbol, Symbol::kThreeDigitSymbol,
    Symbol::kFourDigitSymbol,  Symbol::kFiveDigitSymbol,  Symbol::kSixDigitSymbol, Symbol::kSevenDigitSymbol,
    Symbol::kEightDigitSymbol, Symbol::kNineDigitSymbol,
};

// Long enough that every locale's minimum grouping lets ICU show its primary and secondary
// groups.
constexpr std::string_view negative_probe = "-12345678901234567890";
constexpr std::string_view positive_probe = "12345678901234567890";
// written_grouping ends its search at kGroupedProbeDigits, so the probes must have just that many
// digits. The cut it receives is the negative one, which has the same 20 digits after its sign.
static_assert(positive_probe.size() == kGroupedProbeDigits);

NumberDataError library_error(UErrorCode status) {
  return {NumberDataError::Kind::library, icu_locale::error_text(status)};
}

std::expected<LocaleNumberData, NumberDataError> build_locale_number_data(const icu::Locale& locale) {
  // Asked for before the first ICU call here, so a refusal returns before this function has loaded
  // anything. It travels as a library error, the kind whose text reaches the diagnostic.
  if (auto room = icu_locale::room_to_load(icu_locale::kNumberDataRoom); !room) {
    return std::unexpected(NumberDataError{NumberDataError::Kind::library, std::move(room.error())});
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberingSystem> system(icu::NumberingSystem::createInstance(locale, status));
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  // The status check above must come first, since `system` is dereferenced here. Passing it keeps
  // the digits in line with the numbering system name stored below.
  const icu::DecimalFormatSymbols symbols(locale, *system, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));

  LocaleNumberData data;
  NumberParserData& numbers = data.numbers;
  numbers.decimal = icu_locale::to_utf8(symbols.getSymbol(Symbol::kDecimalSeparatorSymbol));
  numbers.grouping = icu_locale::to_utf8(symbols.getSymbol(Symbol::kGroupingSeparatorSymbol));
  // An empty grouping separator is let through; only the decimal separator is required.
  if (numbers.decimal.empty()) return std::unexpected(NumberDataError{NumberDataError::Kind::no_symbols, {}});
  numbers.numbering_system = system->getName();
  for (std::size_t digit = 0; digit < digit_symbols.size(); ++digit) {
    const icu::UnicodeString& symbol = symbols.getSymbol(digit_symbols[digit]);
    // Counted in code points, not UTF-16 units: a digit beyond U+FFFF takes two units and still
    // passes. The writer indexes this array by digit value, so the order must stay zero to nine.
    if (symbol.countChar32() != 1) return std::unexpected(NumberDataError{NumberDataError::Kind::no_digits, {}});
    numbers.digits[digit] = icu_locale::to_utf8(symbol);
  }

  const auto formatter = probing_formatter(icu::number::NumberFormatter::withLocale(locale));
  const auto minus = cut_probe(formatter, negative_probe);
  if (!minus) return std::unexpected(NumberDataError{NumberDataError::Kind::library, minus.error()});
  // The probe carries no "+", yet ICU writes one, because probing_formatter shows the sign of
  // every number but zero. Without that setting the plus affixes would be those of an unsigned
  // number.
  const auto plus = cut_probe(formatter, positive_probe);
  if (!plus) return std::unexpected(NumberDataError{NumberDataError::Kind::library, plus.error()});
  numbers.minus_prefix = minus->prefix;
  numbers.minus_suffix = minus->suffix;
  numbers.plus_prefix = plus->prefix;
  numbers.plus_suffix = plus->suffix;
  const auto grouping = written_grouping(formatter, *minus);
  if (!grouping) return std::unexpected(NumberDataError{NumberDataError::Kind::library, grouping.error()});
  numbers.primary_group = grouping->primary;
  numbers.secondary_group = grouping->secondary;
  // With a primary group of 3 and a minimum of 2, the writer leaves 1234 whole (4 - 3 is below 2)
  // and groups 12345 (5 - 3 reaches 2).
  data.minimum_grouping = grouping->minimum;
  return data;
}

// Shared by every thread: the cache locks itself, and its entries are never changed. An entry
// takes about 900 bytes: 4 MiB keeps some 4,600, every locale ICU has with several numbering
// systems.
LocaleDataCache<LocaleNumberData>& number_data_cache() {
  // Held by reference and never deleted, so no destructor runs at program exit while another
  // thread may still be reading.
  static auto& cache = *new LocaleDataCache<LocaleNumberData>("number data", 4 << 20, memory_size);
  return cache;
}

}  // namespace

std::size_t memory_size(const LocaleNumberData& data) {
  const NumberParserData& numbers = data.numbers;
  std::size_t size = sizeof(data);
  // `sizeof` already counts the string objects, the digits array included. A new string field must
  // join this list, or the size given to the cache comes out too small.
  for (const std::string* text : {&numbers.decimal, &numbers.grouping, &numbers.minus_prefix, &numbers.minus_suffix,
                                  &numbers.plus_prefix, &numbers.plus_suffix, &numbers.numbering_system}) {
    size += heap_bytes(*text);
  }
  for (const std::string& digit : numbers.digits) size += heap_bytes(digit);
  return size;
}

std::expected<std::shared_ptr<const LocaleNumberData>, NumberDataError> locale_number_data(const icu::Locale& locale) {
  using icu_locale::LocaleData;
  // The key and the locale that is built from are both reduced by LocaleData::numbers. They must
  // stay matched: a build that read a part the key leaves out could serve one locale's data to
  // another.
  return number_data_cache().get(icu_locale::name_read_for(locale, LocaleData::numbers), [&] {
    return build_locale_number_data(icu_locale::locale_read_for(locale, LocaleData::numbers));
  });
}

I18nDiagnostic number_data_diagnostic(const NumberDataError& error, std::string_view kind_label,
                                      std::string_view profile_name) {
  // `kind_label` matters for library errors alone; the other two kinds have fixed wording,
  // whichever caller asks.
  switch (error.kind) {
    case NumberDataError::Kind::no_symbols:
      return make_diagnostic("I18N_NUMBER_PARSE_DATA", fmt::format("number profile {} did not load decimal symbols",
                                                                   unicode::debug_quoted(profile_name)));
    case NumberDataError::Kind::no_digits:
      return make_diagnostic("I18N_NUMBER_PARSE_DATA", fmt::format("number profile {} did not load decimal digits",
                                                                   unicode::debug_quoted(profile_name)));
    case NumberDataError::Kind::library:
      break;
  }
  return profile_construction_error(kind_label, profile_name, error.library_error);
}

std::expected<NumberParserData, I18nDiagnostic> load_number_parser_data(const icu::Locale& locale,
                                                                        std::string_view profile_name) {
  const auto data = locale_number_data(locale);
  if (!data) return std::unexpected(number_data_diagnostic(data.error(), "number parser", profile_name));
  // Returns a copy, so the caller's data does not depend on the cached entry. The minimum
  // grouping, which only the writer needs, is left behind.
  return (*data)->numbers;
}

}  // namespace locale_numbers
