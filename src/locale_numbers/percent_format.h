#pragma once
// Percentages: the locale's percent affixes and the notation of the percent pattern (which in
// some locales groups otherwise than the decimal pattern), read from ICU's percent formatter,
// around our own writing of the unsigned number (writing the number ourselves keeps percent
// output and percent input in step), and the percent patterns the input parser tries.
#include <unicode/locid.h>

#include <array>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "i18n_common/diagnostic.h"
#include "locale_numbers/exact_decimal.h"
#include "locale_numbers/number_parser_data.h"
#include "locale_numbers/written_notation.h"

namespace locale_numbers {

// How ICU's percent formatter writes a percentage in a locale: the percent pattern's notation,
// "%" as the locale writes it.
using PercentFormat = WrittenNotation;

// The locale's percent format, `numbers` being the locale's number data; the error is ICU's
// error text. Shared and immutable; cached per locale and numbering system.
std::expected<std::shared_ptr<const PercentFormat>, std::string> locale_percent_format(const icu::Locale& locale,
                                                                                       const LocaleNumberData& numbers);

// The affixes of `value`'s sign around its unsigned number in the percent notation (the number
// itself as the percentage: nothing is multiplied), then `localize_percent_sign`.
std::string write_localized_percent(const PercentFormat& format, const ExactDecimal& value);

// For the numbering systems "arab" and "arabext", every "%" becomes U+066A ARABIC PERCENT SIGN;
// others leave the text as it is.
std::string localize_percent_sign(std::string_view text, std::string_view numbering_system);

struct PercentPattern {
  bool negative = false;
  std::string prefix;  // direction marks removed
  std::string suffix;
  friend bool operator==(const PercentPattern&, const PercentPattern&) = default;
};

struct PercentParserData {
  NumberParserData numbers;
  std::array<PercentPattern, 3> patterns;  // negative, explicit plus, plain: the order they are tried
  friend bool operator==(const PercentParserData&, const PercentParserData&) = default;
};

// The text of `probe_text` before and after the first `number_text`, without direction marks;
// I18N_PERCENT_PARSE_DATA "percent profile {} did not preserve its localized number" when the
// number is not there.
std::expected<PercentPattern, I18nDiagnostic> extract_percent_pattern(std::string_view probe_text,
                                                                      std::string_view number_text, bool negative,
                                                                      std::string_view profile_name);

// The locale's number data with the percent notation's separators and grouping, and the patterns
// cut from the percent texts of -1234567.89, +1234567.89 and 1234567.89 around the percent
// notation's rendering of 1234567.89. Failures: those of
// `load_number_parser_data`, I18N_FORMAT_DATA with the kind label "percent parser", and those
// of `extract_percent_pattern`.
std::expected<PercentParserData, I18nDiagnostic> build_percent_parser(const icu::Locale& locale,
                                                                      std::string_view profile_name);

}  // namespace locale_numbers
