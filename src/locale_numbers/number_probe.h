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
};

// Formats the decimal text `probe` and cuts it; the error is ICU's error text.
std::expected<ProbeCut, std::string> cut_probe(const icu::number::LocalizedNumberFormatter& formatter,
                                               std::string_view probe);

}  // namespace locale_numbers
