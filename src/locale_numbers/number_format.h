#pragma once
// Writing an exact decimal in a locale's notation, in full: every shown position (padding
// zeros included) in the locale's digits, grouping over the shown integer digits as ICU's
// decimal formatter groups them, the decimal separator, and the sign affixes. No rounding, no
// limit on the number of digits, no direction marks added.
#include <expected>
#include <string>
#include <string_view>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "locale_numbers/exact_decimal.h"
#include "locale_numbers/number_parser_data.h"

namespace locale_numbers {

using format_registry::NumberProfile;
using format_registry::ProfileMap;

// Appends `value` without its sign.
void append_unsigned_number(const LocaleNumberData& data, const ExactDecimal& value, std::string& out);

// `value` with the locale's minus affixes for a negative sign and plus affixes for a written
// "+"; an unsigned value has none.
std::string write_localized_number(const LocaleNumberData& data, const ExactDecimal& value);

// The number profile `profile_name` of `number_profiles` writes `value_text` for `locale_text`.
// Checked in this order, the first failure returned: the profile (I18N_FORMAT_PROFILE_UNKNOWN),
// the locale (I18N_FORMAT_LOCALE), the value (I18N_FORMAT_NUMBER_VALUE), the locale's number
// data (I18N_FORMAT_DATA with the kind label "number"). The profile sets nothing of the output.
std::expected<std::string, I18nDiagnostic> format_number_value(const ProfileMap<NumberProfile>& number_profiles,
                                                               std::string_view locale_text,
                                                               std::string_view profile_name,
                                                               std::string_view value_text);

}  // namespace locale_numbers
