/*
 * Reads one date or time field from the front of a text and hands back its value with the unread
 * rest, so that a caller can go on from there. Digits and names are matched as whole UTF-8 byte
 * sequences against the locale's tables, and values come back in one ASCII form whatever the
 * script. Errors tell text that has ended too early (incomplete) from text that cannot match
 * (invalid) or that names several months (ambiguous).
 */
#include <string>

#include "temporal_input/temporal_input.h"

namespace temporal_input {
namespace {

constexpr std::size_t month_digits = 2;

// The value of the locale digit at the front of `text` and its byte length, or -1.
int leading_digit(std::string_view text, const LocaleDigits& digits, std::size_t& length) {
  for (std::size_t value = 0; value < digits.size(); ++value) {
    const std::string& digit = digits[value];
    // An empty entry would match every text with length 0, and the loop in scan_digit_field would
    // then take digits without moving forward.
    if (!digit.empty() && text.starts_with(digit)) {
      length = digit.size();
      return static_cast<int>(value);
    }
  }
  return -1;
}

// The longest entry whose name begins `text`; the first of equally long ones.
template <class Entry>
const Entry* longest_prefix(std::span<const Entry> entries, std::string_view text) {
  const Entry* best = nullptr;
  for (const Entry& entry : entries) {
    // The longest name has to win: with "Jun" and "Juni" both listed, taking "Jun" from "Juni"
    // would leave a stray "i" in the rest.
    if (text.starts_with(entry.name) && (best == nullptr || entry.name.size() > best->name.size())) best = &entry;
  }
  return best;
}

std::expected<FieldRead, FieldScanError> named_month(const MonthNameEntry& match, std::string_view text) {
  // A name is accepted only when it stands for exactly one month; the month is then written in
  // decimal, as scan_digit_field would give it, but without a leading zero.
  if (match.months.size() != 1) return std::unexpected(FieldScanError{ParseState::ambiguous, "ambiguous_month_name"});
  return FieldRead{std::to_string(match.months.front()), text.substr(match.name.size())};
}

}  // namespace

std::expected<FieldRead, FieldScanError> scan_digit_field(std::string_view text, const LocaleDigits& digits,
                                                          std::size_t max_digits) {
  if (text.empty()) return std::unexpected(FieldScanError{ParseState::incomplete, "missing_date_field"});
  FieldRead read;
  std::size_t length = 0;
  for (int value; !text.empty() && (value = leading_digit(text, digits, length)) >= 0; text.remove_prefix(length)) {
    // Tested before the digit is added, so a run that is too long fails as a whole: with a limit
    // of 2, "123" is an error, not "12" with "3" left over.
    if (read.text.size() == max_digits)
      return std::unexpected(FieldScanError{ParseState::invalid, "date_field_too_long"});
    read.text.push_back(static_cast<char>('0' + value));
  }
  if (read.text.empty()) return std::unexpected(FieldScanError{ParseState::invalid, "foreign_or_invalid_digit"});
  read.rest = text;
  return read;
}

std::expected<FieldRead, FieldScanError> match_month_name(std::span<const MonthNameEntry> names,
                                                          std::string_view text) {
  const MonthNameEntry* match = longest_prefix(names, text);
  if (match == nullptr) {
    // Names match only in full, so a name typed halfway, such as "Ja" for "January", is invalid
    // and not incomplete.
    return std::unexpected(text.empty() ? FieldScanError{ParseState::incomplete, "missing_month_name"}
                                        : FieldScanError{ParseState::invalid, "unknown_month_name"});
  }
  return named_month(*match, text);
}

std::expected<FieldRead, FieldScanError> read_numeric_month(std::span<const MonthNameEntry> names,
                                                            std::string_view text, const LocaleDigits& digits) {
  // A name cut short by a digit, as January's "༡" at the start of "༡༢", is no name here.
  if (const MonthNameEntry* match = longest_prefix(names, text)) {
    std::size_t length = 0;
    // At the end of the text no digit follows either, so a name that fills the whole text is taken
    // here.
    if (leading_digit(text.substr(match->name.size()), digits, length) < 0) return named_month(*match, text);
  }
  return scan_digit_field(text, digits, month_digits);
}

std::expected<FieldRead, FieldScanError> match_day_period(std::span<const DayPeriodEntry> periods,
                                                          std::string_view text) {
  const DayPeriodEntry* match = longest_prefix(periods, text);
  if (match == nullptr) {
    return std::unexpected(text.empty() ? FieldScanError{ParseState::incomplete, "missing_day_period"}
                                        : FieldScanError{ParseState::invalid, "unknown_day_period"});
  }
  return FieldRead{match->is_pm ? "pm" : "am", text.substr(match->name.size())};
}

}  // namespace temporal_input
