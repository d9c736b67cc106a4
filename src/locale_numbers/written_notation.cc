#include "locale_numbers/written_notation.h"

#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/number_format.h"
#include "locale_numbers/number_probe.h"

namespace locale_numbers {
namespace {

// Every group size shows, and so does the decimal separator.
constexpr std::string_view negative_grouped_fraction_probe = "-12345678901234567890.5";
static_assert(negative_grouped_fraction_probe.find('.') == kGroupedProbeDigits + 1);

}  // namespace

const SignAffixes& WrittenNotation::affixes_of(DecimalSign sign) const {
  switch (sign) {
    case DecimalSign::negative:
      return negative;
    case DecimalSign::positive:
      return explicit_plus;
    case DecimalSign::none:
      break;
  }
  return plain;
}

std::size_t memory_size(const WrittenNotation& written) {
  std::size_t size = sizeof(written) - sizeof(written.notation) + memory_size(written.notation);
  for (const SignAffixes* sign : {&written.plain, &written.negative, &written.explicit_plus}) {
    size += heap_bytes(sign->prefix) + heap_bytes(sign->suffix);
  }
  return size;
}

std::expected<WrittenNotation, std::string> notation_written_by(const LocaleNumberData& decimal,
                                                                const icu::number::LocalizedNumberFormatter& formatter) {
  // A currency's own rounding would hide the fraction, and with it the decimal separator.
  const auto probing = probing_formatter(formatter.precision(icu::number::Precision::unlimited()));
  const auto negative = cut_probe(probing, negative_grouped_fraction_probe);
  if (!negative) return std::unexpected(negative.error());
  const auto explicit_plus = cut_probe(probing, "5");
  if (!explicit_plus) return std::unexpected(explicit_plus.error());
  const auto plain = cut_probe(probing, "0");
  if (!plain) return std::unexpected(plain.error());

  WrittenNotation written{decimal,
                          {plain->prefix, plain->suffix},
                          {negative->prefix, negative->suffix},
                          {explicit_plus->prefix, explicit_plus->suffix}};
  NumberParserData& numbers = written.notation.numbers;
  if (!negative->decimal.empty()) numbers.decimal = negative->decimal;
  if (!negative->grouping.empty()) numbers.grouping = negative->grouping;
  // The group sizes are the pattern's; how many digits grouping waits for is the locale's, the
  // same in all its patterns, and kept with its decimal data.
  const WrittenGrouping grouping = group_sizes(*negative);
  numbers.primary_group = grouping.primary;
  numbers.secondary_group = grouping.secondary;
  return written;
}

std::string write_in_notation(const WrittenNotation& written, const ExactDecimal& value) {
  const SignAffixes& sign = written.affixes_of(value.sign());
  std::string text = sign.prefix;
  append_unsigned_number(written.notation, value, text);
  text += sign.suffix;
  return text;
}

}  // namespace locale_numbers
