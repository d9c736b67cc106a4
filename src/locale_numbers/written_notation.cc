#include "locale_numbers/written_notation.h"

#include "locale_numbers/number_probe.h"

namespace locale_numbers {
namespace {

// Every group size shows, and so does the decimal separator.
constexpr std::string_view grouped_fraction_probe = "12345678901234567890.5";
static_assert(grouped_fraction_probe.find('.') == kGroupedProbeDigits);

}  // namespace

std::expected<LocaleNumberData, std::string> notation_written_by(const LocaleNumberData& decimal,
                                                                 const icu::number::LocalizedNumberFormatter& formatter) {
  // A currency's own rounding would hide the fraction, and with it the decimal separator.
  const auto unrounded = formatter.precision(icu::number::Precision::unlimited());
  const auto cut = cut_probe(unrounded, grouped_fraction_probe);
  if (!cut) return std::unexpected(cut.error());
  const auto grouping = written_grouping(unrounded, *cut);
  if (!grouping) return std::unexpected(grouping.error());
  LocaleNumberData data = decimal;
  NumberParserData& numbers = data.numbers;
  if (!cut->decimal.empty()) numbers.decimal = cut->decimal;
  if (!cut->grouping.empty()) numbers.grouping = cut->grouping;
  numbers.primary_group = grouping->primary;
  numbers.secondary_group = grouping->secondary;
  data.minimum_grouping = grouping->minimum;
  return data;
}

}  // namespace locale_numbers
