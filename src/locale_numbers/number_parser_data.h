#pragma once
// The locale's number notation as plain data, the same symbols, digits and grouping that ICU's
// decimal formatter uses for the locale: what our number writer writes with and what the input
// parsers read.
#include <unicode/locid.h>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "i18n_common/diagnostic.h"

namespace locale_numbers {

using i18n_common::I18nDiagnostic;

struct NumberParserData {
  std::string decimal;   // decimal separator
  std::string grouping;  // grouping separator
  std::string minus_prefix;
  std::string minus_suffix;
  std::string plus_prefix;
  std::string plus_suffix;
  std::string numbering_system;      // "latn", "arab", ...
  std::array<std::string, 10> digits;  // zero to nine, one character each (UTF-8)
  std::uint32_t primary_group = 0;     // 0: the locale does not group
  std::uint32_t secondary_group = 0;   // the primary size where the data gives none
  friend bool operator==(const NumberParserData&, const NumberParserData&) = default;
};

// The parser data and what only the writer needs: grouping applies when the shown integer
// digits number at least `primary_group + minimum_grouping`.
struct LocaleNumberData {
  NumberParserData numbers;
  std::uint32_t minimum_grouping = 1;
};

// What `data` takes in memory: the object and the text it owns.
std::size_t memory_size(const LocaleNumberData& data);

// Why the locale's number data could not be built.
struct NumberDataError {
  enum class Kind : std::uint8_t { library, no_symbols, no_digits };
  Kind kind = Kind::library;
  std::string library_error;  // ICU's error text, for `library`
};

// The locale's number data (a parsed format locale, keywords kept), built from ICU's decimal
// symbols and numbering system, its minimum grouping digits, and the sign affixes and grouping
// sizes of probes its decimal formatter writes. Shared and immutable; cached per locale and
// numbering system (the rest of a locale reaches none of it).
std::expected<std::shared_ptr<const LocaleNumberData>, NumberDataError> locale_number_data(const icu::Locale& locale);

// The same for a number or percent profile named `profile_name` (used in messages only):
// I18N_FORMAT_DATA with the kind label "number parser", or I18N_NUMBER_PARSE_DATA "number
// profile {} did not load decimal symbols" / "... did not load decimal digits".
std::expected<NumberParserData, I18nDiagnostic> load_number_parser_data(const icu::Locale& locale,
                                                                        std::string_view profile_name);

// The diagnostic `error` gives a profile, I18N_FORMAT_DATA under `kind_label` for a library
// failure.
I18nDiagnostic number_data_diagnostic(const NumberDataError& error, std::string_view kind_label,
                                      std::string_view profile_name);

}  // namespace locale_numbers
