#include "locale_numbers/number_probe.h"

#include <unicode/formattedvalue.h>

#include <algorithm>

#include "icu_locale/icu_setup.h"

namespace locale_numbers {

std::expected<ProbeCut, std::string> cut_probe(const icu::number::LocalizedNumberFormatter& formatter,
                                               std::string_view probe) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::number::FormattedNumber formatted =
      formatter.formatDecimal(icu::StringPiece(probe.data(), static_cast<int32_t>(probe.size())), status);
  const icu::UnicodeString text = formatted.toString(status);
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  int32_t start = -1;
  int32_t limit = -1;
  int32_t integer_start = -1;
  int32_t integer_limit = -1;
  std::vector<std::pair<int32_t, int32_t>> separators;
  icu::ConstrainedFieldPosition position;
  position.constrainCategory(UFIELD_CATEGORY_NUMBER);
  while (formatted.nextPosition(position, status)) {
    const int32_t field = position.getField();
    if (field == UNUM_INTEGER_FIELD || field == UNUM_FRACTION_FIELD || field == UNUM_DECIMAL_SEPARATOR_FIELD) {
      start = start < 0 ? position.getStart() : std::min(start, position.getStart());
      limit = std::max(limit, position.getLimit());
    }
    if (field == UNUM_INTEGER_FIELD) {
      integer_start = position.getStart();
      integer_limit = position.getLimit();
    } else if (field == UNUM_GROUPING_SEPARATOR_FIELD) {
      separators.emplace_back(position.getStart(), position.getLimit());
    }
  }
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  if (start < 0 || integer_start < 0) return std::unexpected(std::string("U_INTERNAL_PROGRAM_ERROR"));
  ProbeCut cut{icu_locale::to_utf8(text.tempSubString(0, start)), icu_locale::to_utf8(text.tempSubString(limit)), {}};
  std::sort(separators.begin(), separators.end());
  int32_t group_start = integer_start;
  for (const auto& [separator_start, separator_limit] : separators) {
    if (separator_start < integer_start || separator_limit > integer_limit) continue;
    cut.integer_groups.push_back(static_cast<std::uint32_t>(text.countChar32(group_start, separator_start - group_start)));
    group_start = separator_limit;
  }
  cut.integer_groups.push_back(static_cast<std::uint32_t>(text.countChar32(group_start, integer_limit - group_start)));
  return cut;
}

}  // namespace locale_numbers
