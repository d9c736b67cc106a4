#pragma once
#include <expected>
#include <string>
#include <string_view>

#include <unicode/plurrule.h>

namespace icu_locale {

// The CLDR plural category ("zero", "one", "two", "few", "many", "other") of a decimal number as
// written: the plural operands come from the text itself, so its visible fraction digits count
// ("1.0" is not "1" in English). The text is an optional "-", digits and an optional "." with
// digits; the error is the reason text of a refusal.
std::expected<std::string, std::string> plural_category(const icu::PluralRules& rules, std::string_view decimal);

// The number of digits after the "." of a decimal as written; 0 without one.
int visible_fraction_digits(std::string_view decimal);

}  // namespace icu_locale
