#pragma once
// Reading ICU's formatted output: a probe number is formatted and the text around its digits,
// with the grouping ICU applied to them, is cut out through ICU's field positions.
#include <unicode/numberformatter.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace locale_numbers {

struct ProbeCut {
  std::string prefix;  // the text before the number's first digit
  std::string suffix;  // the text after its last digit
  std::vector<std::uint32_t> integer_groups;  // characters of each integer group, left to right
  std::string decimal;   // the decimal separator as written; empty when none is
  std::string grouping;  // the first grouping separator as written; empty when none is
};

// `formatter` made to write probes: ICU builds it once, on its first number, and shows the sign
// of every number but zero, so that one formatter writes the affixes of all three signs (a zero's
// are those of every unsigned number). A formatter otherwise builds itself anew for each of its
// first numbers, and every derived one (another sign display) again.
icu::number::LocalizedNumberFormatter probing_formatter(const icu::number::LocalizedNumberFormatter& formatter);

// Formats the decimal text `probe` and cuts it; the error is ICU's error text.
std::expected<ProbeCut, std::string> cut_probe(const icu::number::LocalizedNumberFormatter& formatter,
                                               std::string_view probe);

// A number of this many integer digits shows every group size of every locale's patterns.
inline constexpr std::size_t kGroupedProbeDigits = 20;

struct WrittenGrouping {
  std::uint32_t primary = 0;    // 0: not grouped
  std::uint32_t secondary = 0;  // the primary size where only one size shows
  std::uint32_t minimum = 1;    // integer digits beyond the primary group needed before grouping applies
};

// The group sizes in a cut of a number of `kGroupedProbeDigits` integer digits; `minimum` 1.
WrittenGrouping group_sizes(const ProbeCut& grouped_probe);

// The grouping `formatter` applies, given its cut of a number of `kGroupedProbeDigits` integer
// digits; the error is ICU's error text.
std::expected<WrittenGrouping, std::string> written_grouping(const icu::number::LocalizedNumberFormatter& formatter,
                                                             const ProbeCut& grouped_probe);

}  // namespace locale_numbers
