#pragma once
// Reading what a person typed for a number or a percentage in a locale's own notation (its
// digits, separators, sign affixes and grouping sizes) into an exact decimal text. Wrong input
// is never a failure: every text gives a state (valid, or incomplete while it can still become
// valid by typing more, or invalid) with the value or a reason word.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "locale_numbers/number_parser_data.h"
#include "locale_numbers/percent_format.h"
#include "locale_value_frame/locale_value_frame.h"

namespace number_input {

using locale_value_frame::ParseState;
using locale_value_frame::parse_state_text;

enum class NumberParseReason : std::uint8_t {
  empty,
  whitespace,
  sign_without_digits,
  multiple_decimal_separators,
  missing_integer_digits,
  missing_fraction_digits,
  empty_group,
  unfinished_group,
  grouping_not_allowed,
  wrong_primary_group,
  wrong_secondary_group,
  wrong_leading_group,
  foreign_or_invalid_digit,
  grouping_in_fraction,
  number_out_of_range,
  multiple_exponents,
  missing_exponent_digits,
  foreign_or_invalid_exponent_digit,
  exponent_out_of_range,
  bidi_control,
  missing_percent_affix,
  wrong_percent_affix,
};

struct ReasonEntry {
  std::string_view word;  // what callers receive
  ParseState state;       // incomplete or invalid
};

// Indexed by `NumberParseReason`.
inline constexpr std::array<ReasonEntry, 22> kNumberParseReasons = {{
    {"empty", ParseState::incomplete},
    {"whitespace", ParseState::invalid},
    {"sign_without_digits", ParseState::incomplete},
    {"multiple_decimal_separators", ParseState::invalid},
    {"missing_integer_digits", ParseState::incomplete},
    {"missing_fraction_digits", ParseState::incomplete},
    {"empty_group", ParseState::invalid},
    {"unfinished_group", ParseState::incomplete},
    {"grouping_not_allowed", ParseState::invalid},
    {"wrong_primary_group", ParseState::invalid},
    {"wrong_secondary_group", ParseState::invalid},
    {"wrong_leading_group", ParseState::invalid},
    {"foreign_or_invalid_digit", ParseState::invalid},
    {"grouping_in_fraction", ParseState::invalid},
    {"number_out_of_range", ParseState::invalid},
    {"multiple_exponents", ParseState::invalid},
    {"missing_exponent_digits", ParseState::incomplete},
    {"foreign_or_invalid_exponent_digit", ParseState::invalid},
    {"exponent_out_of_range", ParseState::invalid},
    {"bidi_control", ParseState::invalid},
    {"missing_percent_affix", ParseState::incomplete},
    {"wrong_percent_affix", ParseState::invalid},
}};

struct NumberParseResult {
  ParseState state = ParseState::valid;
  std::optional<std::string> value;          // valid only: "-"?, ASCII digits, optionally "." and digits
  std::optional<NumberParseReason> error;    // not valid only

  static NumberParseResult valid(std::string value) { return {ParseState::valid, std::move(value), std::nullopt}; }
  static NumberParseResult refused(NumberParseReason reason) {
    return {kNumberParseReasons[static_cast<std::size_t>(reason)].state, std::nullopt, reason};
  }
  friend bool operator==(const NumberParseResult&, const NumberParseResult&) = default;
};

// The whole text as one number: an optional sign (the locale's minus affixes, then its plus
// affixes, then a leading ASCII "+" or "-"), integer groups of the locale's sizes, an optional
// fraction, only the locale's ten digits. The value keeps the digits as typed ("007", "1.50").
NumberParseResult parse_localized_number(const locale_numbers::NumberParserData& data, std::string_view text);

// ASCII digits after an optional "+" or "-", at most 32767 in magnitude (leading zeros allowed).
std::optional<std::int16_t> parse_exponent_digits(std::string_view text);

// A number under a number profile's notation: with `decimal_or_scientific`, the mantissa
// before the first "e" or "E" times ten to the exponent after it, written with every shown
// position ("1.50e1" gives "15.0", "0e3" gives "0000").
NumberParseResult parse_number_input(const locale_numbers::NumberParserData& data, format_registry::NumberNotation notation,
                                     std::string_view text);

// A valid percent number as its ratio: negated when `negative` and not already negative,
// then divided by 100 ("12.5" gives "0.125", "100" gives "1.00"). Other results pass unchanged.
NumberParseResult check_percent_range(NumberParseResult result, bool negative);

// A percentage under a percent profile's affix: with `omit` a bare number; with `required` the
// number inside the first of the locale's percent patterns the text matches, direction marks
// removed first and embedding controls refused.
NumberParseResult parse_percent_input(const locale_numbers::PercentParserData& data, format_registry::PercentAffix affix,
                                      std::string_view text);

// {"state":...,"value":...,"error":...}, compact, null for what is absent.
std::string write_number_parse_result(const NumberParseResult& result);

// What a person typed for a number profile of `registry` in `locale`, as the result JSON. Only
// the call can fail, in this order: the profile (I18N_FORMAT_PROFILE_UNKNOWN), the locale
// (I18N_FORMAT_LOCALE), the locale's number data (I18N_FORMAT_DATA, I18N_NUMBER_PARSE_DATA);
// the input never does.
std::expected<std::string, i18n_common::I18nDiagnostic> parse_number_json(const format_registry::FormatRegistrySpec& registry,
                                                                         std::string_view locale,
                                                                         std::string_view profile,
                                                                         std::string_view input);

// The same for a percent profile; the locale's data failures also include
// I18N_PERCENT_PARSE_DATA, and name the percent profile.
std::expected<std::string, i18n_common::I18nDiagnostic> parse_percent_json(
    const format_registry::FormatRegistrySpec& registry, std::string_view locale, std::string_view profile,
    std::string_view input);

}  // namespace number_input
