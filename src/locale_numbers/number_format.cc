#include "locale_numbers/number_format.h"

#include "icu_locale/canonical_locale.h"
#include "icu_locale/data_load_room.h"
#include "icu_locale/format_locale.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"

namespace locale_numbers {

using format_registry::exact_decimal_value_error;
using format_registry::format_locale_error;
using format_registry::lookup_format_profile;

namespace {

// Parsing a locale text costs ICU several microseconds, ten times the rest of a call. Shared by
// every thread: the cache locks itself, and its entries are never changed. An entry takes about
// 900 bytes and its text: 4 MiB keeps some 4,500 texts.
LocaleDataCache<LocaleNumberData>& number_data_by_text() {
  static auto& cache = *new LocaleDataCache<LocaleNumberData>("number data by locale text", 4 << 20, memory_size);
  return cache;
}

}  // namespace

void append_unsigned_number(const LocaleNumberData& data, const ExactDecimal& value, std::string& out) {
  const NumberParserData& numbers = data.numbers;
  const int highest = value.highest_shown();
  const int primary = static_cast<int>(numbers.primary_group);
  const int secondary = numbers.secondary_group > 0 ? static_cast<int>(numbers.secondary_group) : primary;
  // ICU's rule: a separator follows the digit at position p (p counted from the units digit)
  // when p is the primary size plus a multiple of the secondary size, provided the shown
  // integer digits reach the primary size plus the minimum grouping digits; padding zeros count.
  const bool grouped = primary > 0 && highest + 1 - primary >= static_cast<int>(data.minimum_grouping);
  for (int position = highest; position >= value.lowest_shown(); --position) {
    if (position == -1) out += numbers.decimal;
    out += numbers.digits[static_cast<std::size_t>(value.digit_at(position))];
    if (grouped && position >= primary && (position - primary) % secondary == 0) out += numbers.grouping;
  }
}

std::string write_localized_number(const LocaleNumberData& data, const ExactDecimal& value) {
  const NumberParserData& numbers = data.numbers;
  const bool negative = value.sign() == DecimalSign::negative;
  const bool plus = value.sign() == DecimalSign::positive;
  std::string out;
  if (negative) out += numbers.minus_prefix;
  if (plus) out += numbers.plus_prefix;
  append_unsigned_number(data, value, out);
  if (negative) out += numbers.minus_suffix;
  if (plus) out += numbers.plus_suffix;
  return out;
}

std::expected<std::string, I18nDiagnostic> format_number_value(const ProfileMap<NumberProfile>& number_profiles,
                                                               std::string_view locale_text,
                                                               std::string_view profile_name,
                                                               std::string_view value_text) {
  const auto profile = lookup_format_profile("number", number_profiles, profile_name);
  if (!profile) return std::unexpected(profile.error());
  // A locale text seen before parsed and had its data built: neither step can fail now, so the
  // order of the checks is kept.
  if (auto data = number_data_by_text().find(locale_text)) {
    const auto value = read_exact_decimal(value_text);
    if (!value) return std::unexpected(exact_decimal_value_error(value_text, error_text(value.error())));
    return write_localized_number(*data, *value);
  }
  // Reading the locale may load ICU's tables for tags (building its data asks for its own room);
  // a text refused before ICU reads it is refused as invalid.
  if (icu_locale::reaches_icu(locale_text) && icu_locale::lacks_room_to_load(icu_locale::kLocaleTextRoom)) {
    return std::unexpected(
        format_registry::profile_construction_error("number", profile_name, icu_locale::load_too_deep_reason()));
  }
  const auto locale = icu_locale::parse_format_locale(locale_text);
  if (!locale) return std::unexpected(format_locale_error(locale_text, locale.error()));
  const auto value = read_exact_decimal(value_text);
  if (!value) return std::unexpected(exact_decimal_value_error(value_text, error_text(value.error())));
  const auto data = locale_number_data(*locale);
  if (!data) return std::unexpected(number_data_diagnostic(data.error(), "number", profile_name));
  return write_localized_number(*number_data_by_text().insert(locale_text, *data), *value);
}

}  // namespace locale_numbers
