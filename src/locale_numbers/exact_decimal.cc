/*
 * Parses decimal text into a sign, a run of significant digits and a range of shown positions,
 * shifts and rounds it without binary floating point, and prints it back. Positions are powers of
 * ten: 0 is the units, -1 the tenths. The stored run starts at `magnitude_` and has no zeros at
 * either end, so the outer zeros of 007.50 survive only in `highest_` and `lowest_`. Reading fills
 * the value as if there were no exponent, then calls `shift`; writing walks the shown range
 * through `digit_at`.
 */
#include "locale_numbers/exact_decimal.h"

#include <algorithm>
#include <array>

namespace locale_numbers {
namespace {

// The order must follow the enumerators' values, since `error_text` indexes with them.
constexpr std::array<std::string_view, 2> error_texts = {
    "Failed to parse the input string",
    "Magnitude or number of digits exceeded",
};

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The exponent's value, or `limit` beyond the signed 16-bit range, or `syntax`.
std::expected<int, ExactDecimalError> read_exponent(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  // The whole text is checked before a value is formed, so 99999x is a syntax error rather than a
  // limit. A leading plus is refused here too.
  if (text.empty() || !all_digits(text)) return std::unexpected(ExactDecimalError::syntax);
  const int bound = negative ? -ExactDecimal::min_position : ExactDecimal::max_position;
  int value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
    // Testing after each digit keeps `value` from overflowing int however long the text is.
    if (value > bound) return std::unexpected(ExactDecimalError::limit);
  }
  return negative ? -value : value;
}

}  // namespace

std::string_view error_text(ExactDecimalError error) { return error_texts[static_cast<std::size_t>(error)]; }

// For 120.5 the run is 1205 with magnitude 2, so position -1 gives index 3, the 5. Positions
// outside the run read as 0.
int ExactDecimal::digit_at(int position) const {
  const long long index = static_cast<long long>(magnitude_) - position;
  if (digits_.empty() || index < 0 || index >= static_cast<long long>(digits_.size())) return 0;
  return digits_[static_cast<std::size_t>(index)] - '0';
}

void ExactDecimal::become_zero() {
  digits_.clear();
  magnitude_ = highest_ = lowest_ = 0;
}

// Multiplies by 10^k, keeping the units position shown: 1.50 becomes 15.0 for k = 1 and 0.150 for
// k = -1. On failure the value is left zero, with its sign, not as it was.
bool ExactDecimal::shift(int k) {
  if (k > 0) {
    // The whole shown range must fit, so shown zeros count against the limit as digits do.
    if (k > max_position - highest_) {
      become_zero();
      return false;
    }
    highest_ = static_cast<std::int16_t>(highest_ + k);
    lowest_ = static_cast<std::int16_t>(std::min(lowest_ + k, 0));
  } else if (k < 0) {
    if (k < min_position - lowest_) {
      become_zero();
      return false;
    }
    lowest_ = static_cast<std::int16_t>(lowest_ + k);
    highest_ = static_cast<std::int16_t>(std::max(highest_ + k, 0));
  }
  if (!digits_.empty()) magnitude_ = static_cast<std::int16_t>(magnitude_ + k);
  return true;
}

// The digit just below `position` alone decides, whatever the sign. 9.96 at position -1 keeps 99,
// carries to 100 with magnitude 1, and is stored as 1, shown as 10.0.
bool ExactDecimal::round_half_away_from_zero(int position) {
  position = std::clamp(position, min_position, max_position);
  const int kept = digits_.empty() ? 0 : std::clamp(magnitude_ - position + 1, 0, static_cast<int>(digits_.size()));
  const bool round_up = digit_at(position - 1) >= 5;
  std::string digits = digits_.substr(0, static_cast<std::size_t>(kept));
  int magnitude = magnitude_;
  if (round_up) {
    if (digits.empty()) {
      // No digit was kept, yet the leading one sits just below `position`: 70 rounded at position
      // 2 becomes 100.
      digits = "1";
      magnitude = position;
    } else {
      // Unit position of the last kept digit is `position`; ripple the carry leftwards.
      std::size_t index = digits.size();
      while (index > 0 && digits[index - 1] == '9') digits[--index] = '0';
      if (index == 0) {
        // Only the local copy has changed so far, so a refused carry leaves the value intact.
        if (magnitude == max_position) return false;
        digits.insert(digits.begin(), '1');
        ++magnitude;
      } else {
        ++digits[index - 1];
      }
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  digits_ = std::move(digits);
  magnitude_ = digits_.empty() ? 0 : static_cast<std::int16_t>(magnitude);
  if (!digits_.empty()) highest_ = static_cast<std::int16_t>(std::max<int>(highest_, magnitude_));
  lowest_ = static_cast<std::int16_t>(std::min(position, 0));
  return true;
}

// A range too narrow for the stored digits is widened, so no nonzero digit is hidden: 120.5 asked
// for 0 to 0 still shows 2 to -1.
void ExactDecimal::set_shown_range(int highest, int lowest) {
  highest = std::clamp(highest, 0, max_position);
  lowest = std::clamp(lowest, min_position, 0);
  if (!digits_.empty()) {
    highest = std::max<int>(highest, magnitude_);
    lowest = std::min(lowest, magnitude_ - static_cast<int>(digits_.size()) + 1);
  }
  highest_ = static_cast<std::int16_t>(highest);
  lowest_ = static_cast<std::int16_t>(lowest);
}

std::expected<ExactDecimal, ExactDecimalError> read_exact_decimal(std::string_view text) {
  using enum ExactDecimalError;
  ExactDecimal value;
  if (text.starts_with('-') || text.starts_with('+')) {
    value.sign_ = text[0] == '-' ? DecimalSign::negative : DecimalSign::positive;
    text.remove_prefix(1);
  }
  const std::size_t marker = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, marker);
  const std::size_t point = mantissa.find('.');
  const std::string_view integer = mantissa.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  if (!all_digits(integer) || !all_digits(fraction)) return std::unexpected(syntax);
  // A point needs a digit after it but none before: .5 passes, 5. does not.
  if ((point != std::string_view::npos && fraction.empty()) || (integer.empty() && fraction.empty())) {
    return std::unexpected(syntax);
  }
  int exponent = 0;
  if (marker != std::string_view::npos) {
    const auto read = read_exponent(text.substr(marker + 1));
    if (!read) return std::unexpected(read.error());
    exponent = *read;
  }
  constexpr std::size_t max_digits = 1u << 15;  // positions 32767 down to 0, or -1 down to -32768
  // Must precede the casts to 16 bits below.
  if (integer.size() > max_digits || fraction.size() > max_digits) return std::unexpected(limit);

  const auto nonzero = [](char c) { return c != '0'; };
  const auto first_integer = std::find_if(integer.begin(), integer.end(), nonzero);
  const auto last_fraction = std::find_if(fraction.rbegin(), fraction.rend(), nonzero);
  const int integer_count = static_cast<int>(integer.size());
  if (first_integer != integer.end()) {
    value.digits_.assign(first_integer, integer.end());
    value.magnitude_ = static_cast<std::int16_t>(integer.end() - first_integer - 1);
    value.digits_.append(fraction.begin(), last_fraction.base());
  } else if (last_fraction != fraction.rend()) {
    const auto first_fraction = std::find_if(fraction.begin(), fraction.end(), nonzero);
    value.digits_.assign(first_fraction, last_fraction.base());
    // In 0.0050 two zeros precede the 5, giving magnitude -3.
    value.magnitude_ = static_cast<std::int16_t>(-(first_fraction - fraction.begin()) - 1);
  }
  while (!value.digits_.empty() && value.digits_.back() == '0') value.digits_.pop_back();
  value.highest_ = static_cast<std::int16_t>(std::max(integer_count - 1, 0));
  value.lowest_ = static_cast<std::int16_t>(-static_cast<int>(fraction.size()));
  if (!value.shift(exponent)) return std::unexpected(limit);
  return value;
}

std::string write_decimal_text(const ExactDecimal& value) {
  std::string text;
  if (value.sign() != DecimalSign::none) text.push_back(value.sign() == DecimalSign::negative ? '-' : '+');
  // The range includes position 0, so a digit always precedes the point, and no point is written
  // when `lowest_shown()` is 0.
  for (int position = value.highest_shown(); position >= value.lowest_shown(); --position) {
    if (position == -1) text.push_back('.');
    text.push_back(static_cast<char>('0' + value.digit_at(position)));
  }
  return text;
}

}  // namespace locale_numbers
