/*
 * Learns how ICU writes numbers by formatting samples and reading the field positions ICU reports,
 * not by searching the text for known characters. cut_probe does the formatting and splits the
 * result into affixes, separators and integer group lengths. group_sizes reads the sizes from such
 * a cut, and written_grouping formats further samples through cut_probe to find where grouping
 * begins.
 */
#include "locale_numbers/number_probe.h"

#include <unicode/formattedvalue.h>

#include <algorithm>

#include "icu_locale/icu_setup.h"

namespace locale_numbers {

icu::number::LocalizedNumberFormatter probing_formatter(const icu::number::LocalizedNumberFormatter& formatter) {
  // ICU's threshold is the number of calls after which it keeps its built formatter (3 unless
  // set); 1 keeps the first. The setter is marked internal in ICU's header, and compiled in.
  return formatter.sign(UNUM_SIGN_EXCEPT_ZERO).threshold(1);
}

std::expected<ProbeCut, std::string> cut_probe(const icu::number::LocalizedNumberFormatter& formatter,
                                               std::string_view probe) {
  UErrorCode status = U_ZERO_ERROR;
  // Passed as decimal text because a 20-digit probe such as 12345678901234567890 does not fit a
  // signed 64-bit integer.
  const icu::number::FormattedNumber formatted =
      formatter.formatDecimal(icu::StringPiece(probe.data(), static_cast<int32_t>(probe.size())), status);
  const icu::UnicodeString text = formatted.toString(status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  int32_t start = -1;
  int32_t limit = -1;
  int32_t integer_start = -1;
  int32_t integer_limit = -1;
  int32_t decimal_start = -1;
  int32_t decimal_limit = -1;
  std::vector<std::pair<int32_t, int32_t>> separators;
  icu::ConstrainedFieldPosition position;
  position.constrainCategory(UFIELD_CATEGORY_NUMBER);
  while (formatted.nextPosition(position, status)) {
    const int32_t field = position.getField();
    // The sign field is left out on purpose, so a sign falls into the prefix or suffix together
    // with whatever else ICU writes outside the digits.
    if (field == UNUM_INTEGER_FIELD || field == UNUM_FRACTION_FIELD || field == UNUM_DECIMAL_SEPARATOR_FIELD) {
      start = start < 0 ? position.getStart() : std::min(start, position.getStart());
      limit = std::max(limit, position.getLimit());
    }
    if (field == UNUM_INTEGER_FIELD) {
      integer_start = position.getStart();
      integer_limit = position.getLimit();
    } else if (field == UNUM_GROUPING_SEPARATOR_FIELD) {
      separators.emplace_back(position.getStart(), position.getLimit());
    } else if (field == UNUM_DECIMAL_SEPARATOR_FIELD && decimal_start < 0) {
      decimal_start = position.getStart();
      decimal_limit = position.getLimit();
    }
  }
  // The loop also ends when nextPosition fails, so the positions count only after this check.
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  if (start < 0 || integer_start < 0) return std::unexpected(std::string("U_INTERNAL_PROGRAM_ERROR"));
  // `start` and `limit` are UTF-16 offsets into `text`; the second cut has no length and runs to
  // the end.
  ProbeCut cut{icu_locale::to_utf8(text.tempSubString(0, start)), icu_locale::to_utf8(text.tempSubString(limit)), {},
               {}, {}};
  if (decimal_start >= 0) cut.decimal = icu_locale::to_utf8(text.tempSubString(decimal_start, decimal_limit - decimal_start));
  // The walk below moves from left to right and needs the separators in text order.
  std::sort(separators.begin(), separators.end());
  if (!separators.empty()) {
    const auto& [first_start, first_limit] = separators.front();
    cut.grouping = icu_locale::to_utf8(text.tempSubString(first_start, first_limit - first_start));
  }
  int32_t group_start = integer_start;
  for (const auto& [separator_start, separator_limit] : separators) {
    // A separator outside the integer part must not split its groups.
    if (separator_start < integer_start || separator_limit > integer_limit) continue;
    // For "12,345,678" the separators at 2 and 6 give groups of 2 and 3, and the rest after the
    // loop gives 3. Code points are counted, so a digit of two UTF-16 units is still one.
    cut.integer_groups.push_back(static_cast<std::uint32_t>(text.countChar32(group_start, separator_start - group_start)));
    group_start = separator_limit;
  }
  // Added even without separators, so an ungrouped number has one entry, which is why the callers
  // test for two.
  cut.integer_groups.push_back(static_cast<std::uint32_t>(text.countChar32(group_start, integer_limit - group_start)));
  return cut;
}

WrittenGrouping group_sizes(const ProbeCut& grouped_probe) {
  const auto& groups = grouped_probe.integer_groups;
  WrittenGrouping grouping;
  if (groups.size() < 2) return grouping;
  grouping.primary = groups.back();
  // The leftmost group may be cut short, so the secondary size is read only when another group
  // stands before it. Twenty digits grouped as 1, then eight times 2, then 3 give primary 3 and
  // secondary 2.
  grouping.secondary = groups.size() >= 3 ? groups[groups.size() - 2] : grouping.primary;
  return grouping;
}

std::expected<WrittenGrouping, std::string> written_grouping(const icu::number::LocalizedNumberFormatter& formatter,
                                                             const ProbeCut& grouped_probe) {
  WrittenGrouping grouping = group_sizes(grouped_probe);
  if (grouping.primary == 0) return grouping;
  // The fewest digits beyond the primary group with which ICU groups at all, found by formatting
  // 10^(primary + k - 1) for k = 1, 2, ... (DecimalFormat::getMinimumGroupingDigits reports 1
  // under the default strategy whatever the locale's data says). The grouped probe, which has
  // more digits, was grouped, so the search ends.
  for (std::uint32_t extra = 1; grouping.primary + extra < kGroupedProbeDigits; ++extra) {
    // With a primary group of 3 this tries 1000, then 10000. If ICU leaves the first whole and
    // groups the second, the minimum is 2.
    const std::string probe = "1" + std::string(grouping.primary + extra - 1, '0');
    const auto cut = cut_probe(formatter, probe);
    if (!cut) return std::unexpected(cut.error());
    if (cut->integer_groups.size() >= 2) {
      grouping.minimum = extra;
      return grouping;
    }
  }
  // Reached when no shorter probe was grouped. The 20-digit one was, so the minimum is what it has
  // beyond the primary group: 17 for a group of 3.
  grouping.minimum = static_cast<std::uint32_t>(kGroupedProbeDigits - grouping.primary);
  return grouping;
}

}  // namespace locale_numbers
