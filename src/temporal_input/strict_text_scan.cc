/*
 * Reads one whole typed text against a layout from left to right: the leading separator, then each
 * field followed by the separator after it. Each step passes on the text it left unread, and the
 * first mismatch ends the scan with its error. The layout's own field list drives the loop.
 */
#include "i18n_common/direction_marks.h"
#include "temporal_input/input_text.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

constexpr std::size_t year_digits = 5;
constexpr std::size_t other_digits = 2;

std::expected<FieldRead, FieldScanError> read_field(const TemporalInputLayout& layout, TemporalField field,
                                                    std::string_view rest, const LocaleDigits& digits) {
  switch (field) {
    case TemporalField::year:
      return scan_digit_field(rest, digits, year_digits);
    case TemporalField::month:
      // A numeric layout may still have month names, so they are passed along with the digits.
      if (layout.month_is_numeric) return read_numeric_month(layout.month_names, rest, digits);
      return match_month_name(layout.month_names, rest);
    case TemporalField::day_period:
      return match_day_period(layout.day_periods, rest);
    default:
      return scan_digit_field(rest, digits, other_digits);
  }
}

// Derived layouts have one more separator than fields; one made by hand may lack some, which
// then read as empty.
std::string_view separator(const TemporalInputLayout& layout, std::size_t index) {
  return index < layout.separators.size() ? std::string_view(layout.separators[index]) : std::string_view();
}

}  // namespace

std::expected<TemporalFieldMap, FieldScanError> scan_strict_date_text(const TemporalInputLayout& layout,
                                                                      std::string_view input,
                                                                      const LocaleDigits& digits) {
  if (has_bidi_control(input)) return std::unexpected(bidi_control_error);
  // Must outlive the loop, because the unread rest is a view into this string.
  const std::string text = i18n_common::strip_direction_marks(input);
  auto rest = match_separator(separator(layout, 0), text);
  if (!rest) return std::unexpected(rest.error());
  TemporalFieldMap fields;
  for (std::size_t index = 0; index < layout.fields.size(); ++index) {
    auto read = read_field(layout, layout.fields[index], *rest, digits);
    if (!read) return std::unexpected(read.error());
    fields[layout.fields[index]] = std::move(read->text);
    // Separator index + 1 follows field index. With separators "", "/", "/", "" the text
    // "8/10/2026" reads 8, "/", 10, "/", 2026 and an empty end.
    rest = match_separator(separator(layout, index + 1), read->rest);
    if (!rest) return std::unexpected(rest.error());
  }
  if (!rest->empty()) return std::unexpected(FieldScanError{ParseState::invalid, "trailing_temporal_input"});
  return fields;
}

}  // namespace temporal_input
