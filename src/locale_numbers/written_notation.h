#pragma once
// The notation a formatter other than the decimal one writes numbers in. A currency or percent
// pattern may group otherwise than the decimal pattern (Marathi money groups by threes, its
// plain numbers the Indian way), and CLDR gives money separators of their own to some locales
// and currencies (Swiss francs in French, the Cape Verdean escudo's "$" as decimal separator).
#include <unicode/numberformatter.h>

#include <expected>
#include <string>

#include "locale_numbers/number_parser_data.h"

namespace locale_numbers {

// `decimal` with the decimal and grouping separators, grouping sizes and minimum grouping that
// `formatter` writes; digits, numbering system and sign texts stay those of `decimal`. The error
// is ICU's error text.
std::expected<LocaleNumberData, std::string> notation_written_by(const LocaleNumberData& decimal,
                                                                 const icu::number::LocalizedNumberFormatter& formatter);

}  // namespace locale_numbers
