// The number scanner and the scientific notation around it.
#include <array>
#include <vector>

#include "locale_numbers/exact_decimal.h"
#include "number_input/affixes.h"
#include "number_input/number_input.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace number_input {
namespace {

using locale_numbers::NumberParserData;
using Reason = NumberParseReason;

// `none` and `positive` give the same value, but they stay apart so that a lone "+" is refused as
// a sign without digits.
enum class Sign : std::uint8_t { none, negative, positive };

// `body` is a view into the text given to `take_sign`, so it must not outlive that text.
struct SignedBody {
  Sign sign = Sign::none;
  std::string_view body;
};

// The locale's minus affixes, then its plus affixes (each pair only when it says something),
// then the ASCII signs every locale accepts.
SignedBody take_sign(const NumberParserData& data, std::string_view text) {
  // Two empty affixes match every text, so without this test each unsigned number would be read as
  // negative.
  if (!data.minus_prefix.empty() || !data.minus_suffix.empty()) {
    if (auto body = between_affixes(text, data.minus_prefix, data.minus_suffix)) return {Sign::negative, *body};
  }
  if (!data.plus_prefix.empty() || !data.plus_suffix.empty()) {
    if (auto body = between_affixes(text, data.plus_prefix, data.plus_suffix)) return {Sign::positive, *body};
  }
  if (text.starts_with('+')) return {Sign::positive, text.substr(1)};
  if (text.starts_with('-')) return {Sign::negative, text.substr(1)};
  return {Sign::none, text};
}

// Pieces of `text` between occurrences of `separator`; the whole text when the separator is
// empty (a hand-made record may have one).
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  // The result has at least one piece, which lets callers use the first and last without a check.
  // Separators at an edge or side by side give empty pieces: "1,,2" gives "1", "" and "2", and
  // "1," gives "1" and "".
  std::vector<std::string_view> pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  for (;;) {
    const std::size_t found = text.find(separator);
    pieces.push_back(text.substr(0, found));
    if (found == std::string_view::npos) return pieces;
    text.remove_prefix(found + separator.size());
  }
}

// An empty `part` counts as absent, although `find` would report it at position 0.
bool contains(std::string_view text, std::string_view part) {
  return !part.empty() && text.find(part) != std::string_view::npos;
}

// The locale's ten digits, zero to nine, as code points.
class LocaleDigits {
 public:
  explicit LocaleDigits(const NumberParserData& data) {
    for (std::size_t i = 0; i < points_.size(); ++i) {
      const std::string& digit = data.digits[i];
      // A digit that is not exactly one character matches nothing.
      const unicode::DecodedChar decoded = unicode::decode_at(digit, 0);
      // `kNoDigit` lies above the last Unicode code point, 0x10FFFF, so no character of the input
      // can equal it.
      points_[i] = !digit.empty() && decoded.length == digit.size() ? decoded.code_point : kNoDigit;
    }
  }

  // Appends the ASCII digits of `text`; false at the first character that is none of the ten.
  bool append_ascii(std::string_view text, std::string& out) const {
    // The position in the table is the digit's value, so the locale's fourth digit is written as
    // "3". ASCII digits pass only if they are the locale's own. On false, `out` keeps what was
    // appended so far, and callers must drop it.
    for (std::size_t offset = 0; offset < text.size();) {
      const unicode::DecodedChar decoded = unicode::decode_at(text, offset);
      std::size_t index = 0;
      while (index < points_.size() && points_[index] != decoded.code_point) ++index;
      if (index == points_.size()) return false;
      out.push_back(static_cast<char>('0' + index));
      offset += decoded.length;
    }
    return true;
  }

 private:
  static constexpr char32_t kNoDigit = 0xFFFFFFFF;
  std::array<char32_t, 10> points_{};
};

// `text` must not be empty, as there would be no character to decode at either end.
bool has_outer_white_space(std::string_view text) {
  return unicode::is_white_space(unicode::decode_at(text, 0).code_point) ||
         unicode::is_white_space(unicode::decode_before(text, text.size()).code_point);
}

// The checks of a grouped integer part, in order; none when its groups are acceptable.
std::optional<Reason> check_groups(const NumberParserData& data, const std::vector<std::string_view>& groups) {
  // An empty last group can still be filled by typing, so it decides the reason even when another
  // group is empty too: "1," and "1,," are unfinished, while ",1" and "1,,2" hold an empty group.
  for (std::string_view group : groups) {
    if (group.empty()) return groups.back().empty() ? Reason::unfinished_group : Reason::empty_group;
  }
  // A number typed without separators, such as "1234567", is accepted whatever the locale's group
  // sizes are.
  if (groups.size() < 2) return std::nullopt;
  if (data.primary_group == 0 || data.secondary_group == 0) return Reason::grouping_not_allowed;
  // Lengths are counted in characters, not bytes, because a locale's digits may take several bytes
  // each.
  const std::size_t last = unicode::count_chars(groups.back());
  // A short last group can grow into a valid one, a long one cannot. With a primary size of 3,
  // "1,23" is unfinished and "1,2345" is wrong.
  if (last < data.primary_group) return Reason::unfinished_group;
  if (last > data.primary_group) return Reason::wrong_primary_group;
  // Covers the groups between the first and the last. With primary 3 and secondary 2, "12,34,567"
  // passes, and "1,234,567" is refused for its middle group.
  for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
    if (unicode::count_chars(groups[i]) != data.secondary_group) return Reason::wrong_secondary_group;
  }
  // The first group may be shorter than the secondary size but not longer: with a size of 3,
  // "1234,567" is refused.
  if (unicode::count_chars(groups.front()) > data.secondary_group) return Reason::wrong_leading_group;
  return std::nullopt;
}

}  // namespace

// The first failed check decides the reason, so the order of the steps is part of the result. With
// "," for groups of 3 and "." for decimals, "-1,234.5" loses its sign, splits into "1,234" and
// "5", then into "1" and "234", and gives "-1234.5".
NumberParseResult parse_localized_number(const NumberParserData& data, std::string_view text) {
  using R = NumberParseResult;
  if (text.empty()) return R::refused(Reason::empty);
  if (has_outer_white_space(text)) return R::refused(Reason::whitespace);
  const SignedBody sign = take_sign(data, text);
  if (sign.sign != Sign::none && sign.body.empty()) return R::refused(Reason::sign_without_digits);

  // The decimal separator is split off before the groups, so group sizes are checked on the
  // integer part alone.
  const std::vector<std::string_view> parts = split(sign.body, data.decimal);
  if (parts.size() > 2) return R::refused(Reason::multiple_decimal_separators);
  const std::string_view integer = parts[0];
  if (integer.empty()) return R::refused(Reason::missing_integer_digits);
  if (parts.size() == 2 && parts[1].empty()) return R::refused(Reason::missing_fraction_digits);

  const std::vector<std::string_view> groups = split(integer, data.grouping);
  if (auto refused = check_groups(data, groups)) return R::refused(*refused);

  const LocaleDigits digits(data);
  std::string value;
  value.reserve(sign.body.size() + 1);
  if (sign.sign == Sign::negative) value.push_back('-');
  for (std::string_view group : groups) {
    if (!digits.append_ascii(group, value)) return R::refused(Reason::foreign_or_invalid_digit);
  }
  if (parts.size() == 2) {
    // Tested before the digits are read; otherwise the separator would be reported as a foreign
    // digit.
    if (contains(parts[1], data.grouping)) return R::refused(Reason::grouping_in_fraction);
    value.push_back('.');
    if (!digits.append_ascii(parts[1], value)) return R::refused(Reason::foreign_or_invalid_digit);
  }
  // The decimal read here serves as a test and is dropped; the returned text keeps the zeros as
  // typed.
  if (!locale_numbers::read_exact_decimal(value)) return R::refused(Reason::number_out_of_range);
  return R::valid(std::move(value));
}

// Malformed and too large texts both give no value, so a caller that needs to tell them apart must
// check the digits first.
std::optional<std::int16_t> parse_exponent_digits(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps `value` from overflowing, however long the text: it never
    // exceeds 327679 before the test. The limit holds for both signs, so -32768 is refused.
    if (value > INT16_MAX) return std::nullopt;
  }
  return static_cast<std::int16_t>(negative ? -value : value);
}

NumberParseResult parse_number_input(const NumberParserData& data, format_registry::NumberNotation notation,
                                     std::string_view text) {
  using R = NumberParseResult;
  const std::size_t marker = text.find_first_of("eE");
  // Under decimal notation an "e" is left in the text for the number scanner to judge.
  if (notation == format_registry::NumberNotation::decimal || marker == std::string_view::npos) {
    return parse_localized_number(data, text);
  }
  std::string_view exponent = text.substr(marker + 1);
  // Comes before the mantissa is read, so "1e2e3" gets this reason even if its mantissa is wrong
  // as well.
  if (exponent.find_first_of("eE") != std::string_view::npos) return R::refused(Reason::multiple_exponents);
  NumberParseResult mantissa = parse_localized_number(data, text.substr(0, marker));
  // A refused mantissa keeps its own reason and wins over a missing exponent: "1.e" reports
  // missing fraction digits where "." is the decimal separator.
  if (mantissa.state != ParseState::valid) return mantissa;

  bool negative = false;
  // Just the ASCII signs count here; the locale's sign affixes apply to the mantissa.
  if (exponent.starts_with('+') || exponent.starts_with('-')) {
    negative = exponent.front() == '-';
    exponent.remove_prefix(1);
  }
  if (exponent.empty()) return R::refused(Reason::missing_exponent_digits);
  std::string ascii;
  // Converting first separates a foreign digit from a value out of range, which
  // `parse_exponent_digits` would report alike.
  if (!LocaleDigits(data).append_ascii(exponent, ascii)) return R::refused(Reason::foreign_or_invalid_exponent_digit);
  const std::optional<std::int16_t> magnitude = parse_exponent_digits(ascii);
  if (!magnitude) return R::refused(Reason::exponent_out_of_range);

  auto decimal = locale_numbers::read_exact_decimal(*mantissa.value);
  if (!decimal) return R::refused(Reason::number_out_of_range);
  // Must be read before `shift`, which changes the decimal. A zero is not refused when its shift
  // fails.
  const bool zero = decimal->is_zero();
  if (!decimal->shift(negative ? -*magnitude : *magnitude) && !zero) return R::refused(Reason::number_out_of_range);
  return R::valid(locale_numbers::write_decimal_text(*decimal));
}

}  // namespace number_input
