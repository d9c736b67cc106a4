#pragma once
// What one of ICU's formatters other than the decimal one writes for a number: the notation of
// the number and the text around it. A currency or percent pattern may group otherwise than the
// decimal pattern (Marathi money groups by threes, its plain numbers the Indian way), and CLDR
// gives money separators of their own to some locales and currencies (Swiss francs in French,
// the Cape Verdean escudo's "$" as decimal separator).
#include <unicode/numberformatter.h>

#include <expected>
#include <string>

#include "locale_numbers/exact_decimal.h"
#include "locale_numbers/number_parser_data.h"

namespace locale_numbers {

struct SignAffixes {
  std::string prefix;
  std::string suffix;
  friend bool operator==(const SignAffixes&, const SignAffixes&) = default;
};

struct WrittenNotation {
  // The locale's number data with the separators and grouping sizes the formatter writes;
  // digits, numbering system, sign texts and minimum grouping stay the locale's.
  LocaleNumberData notation;
  // What stands around the number, direction marks kept, per sign.
  SignAffixes plain;
  SignAffixes negative;
  SignAffixes explicit_plus;  // the display that always shows the sign

  const SignAffixes& affixes_of(DecimalSign sign) const;
};

// What `written` takes in memory: the object and the text it owns.
std::size_t memory_size(const WrittenNotation& written);

// What `formatter` writes, `decimal` being the locale's number data, read from three numbers
// one formatter built once writes. The error is ICU's error text.
std::expected<WrittenNotation, std::string> notation_written_by(const LocaleNumberData& decimal,
                                                                const icu::number::LocalizedNumberFormatter& formatter);

// `value` as the formatter writes it: the affixes of its sign around its unsigned number.
std::string write_in_notation(const WrittenNotation& written, const ExactDecimal& value);

}  // namespace locale_numbers
