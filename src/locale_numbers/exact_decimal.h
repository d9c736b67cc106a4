#pragma once
// The exact decimal every number, percent and currency operation exchanges: a sign as written,
// the significant digits and the range of positions the value shows (its padding zeros
// included). Position 0 is the units digit, positive positions lie left of the decimal point.
// Nothing here rounds unless asked, and nothing is ever a floating-point number.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace locale_numbers {

enum class DecimalSign : std::uint8_t { none, negative, positive };

// Why a text does not read as an exact decimal.
enum class ExactDecimalError : std::uint8_t { syntax, limit };

// "Failed to parse the input string" or "Magnitude or number of digits exceeded".
std::string_view error_text(ExactDecimalError error);

class ExactDecimal {
 public:
  static constexpr int max_position = INT16_MAX;
  static constexpr int min_position = INT16_MIN;

  // Zero, shown as "0".
  ExactDecimal() = default;

  DecimalSign sign() const { return sign_; }
  bool is_zero() const { return digits_.empty(); }
  // The highest shown position (0 or more) and the lowest (0 or less).
  int highest_shown() const { return highest_; }
  int lowest_shown() const { return lowest_; }
  // The digit at `position`, 0 where no significant digit stands.
  int digit_at(int position) const;
  // The position of the most significant digit; meaningless for zero.
  int magnitude() const { return magnitude_; }

  // Multiplies by 10 to the `k`: the digits move k positions, the shown range grows on the side
  // it moves to and keeps the units position. False when that side would leave the signed
  // 16-bit range: the value is then zero (shown as "0", sign kept).
  bool shift(int k);

  // Rounds half away from zero at `position`: digits below it are dropped, and a first dropped
  // digit of 5 or more adds one unit at `position` (a carry may add a digit on the left). The
  // lowest shown position becomes `position` (0 when it is positive); the sign stays, so
  // -0.004 rounded at -2 shows "-0.00". False when the carry would pass the highest position;
  // the value is then unchanged.
  bool round_half_away_from_zero(int position);

  // Sets the shown range, never hiding a significant digit or the units position: `highest`
  // is raised to cover them and `lowest` lowered.
  void set_shown_range(int highest, int lowest);

  friend bool operator==(const ExactDecimal&, const ExactDecimal&) = default;

 private:
  friend std::expected<ExactDecimal, ExactDecimalError> read_exact_decimal(std::string_view text);

  void become_zero();

  DecimalSign sign_ = DecimalSign::none;
  std::string digits_;  // ASCII digits from the most significant; neither end is "0"; empty for zero
  std::int16_t magnitude_ = 0;
  std::int16_t highest_ = 0;
  std::int16_t lowest_ = 0;
};

// Reads an optional "-" or "+", ASCII digits with at most one "." (integer digits may be
// missing, as in ".5", but a "." must be followed by digits), and an optional exponent: "e" or
// "E", an optional "-", digits. The shown range is the written one (leading and trailing zeros
// kept), moved by the exponent. Positions outside the signed 16-bit range are `limit`.
std::expected<ExactDecimal, ExactDecimalError> read_exact_decimal(std::string_view text);

// "-" or "+" as written, every shown position from the highest to the lowest ("0" where no
// significant digit stands), "." between positions 0 and -1.
std::string write_decimal_text(const ExactDecimal& value);

}  // namespace locale_numbers
