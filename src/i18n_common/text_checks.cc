#include "i18n_common/text_checks.h"

#include <algorithm>
#include <array>

namespace i18n_common {
namespace {

// The sets are matched on UTF-8 bytes: in valid UTF-8 a lead byte only starts a character, so
// a match at a lead byte is a whole character. Each set as (lead, second, lowest third, highest
// third) ranges; two-byte characters have no third byte.
struct Encoded {
  unsigned char lead;
  unsigned char second;
  unsigned char third_low;
  unsigned char third_high;
};

constexpr Encoded kBidiControls[] = {
    {0xD8, 0x9C, 0, 0},        // U+061C
    {0xE2, 0x80, 0x8E, 0x8F},  // U+200E, U+200F
    {0xE2, 0x80, 0xAA, 0xAE},  // U+202A to U+202E
    {0xE2, 0x81, 0xA6, 0xA9},  // U+2066 to U+2069
};

constexpr Encoded kParagraphBoundaries[] = {
    {0x0A, 0, 0, 0},           // LF
    {0x0D, 0, 0, 0},           // CR
    {0x1C, 0, 0, 0},           // U+001C to U+001E
    {0x1D, 0, 0, 0},
    {0x1E, 0, 0, 0},
    {0xC2, 0x85, 0, 0},        // U+0085
    {0xE2, 0x80, 0xA9, 0xA9},  // U+2029
};

// Which bytes begin a character of the set, so that other bytes cost one lookup.
template <std::size_t N>
constexpr std::array<bool, 256> lead_bytes(const Encoded (&set)[N]) {
  std::array<bool, 256> leads{};
  for (const Encoded& encoded : set) leads[encoded.lead] = true;
  return leads;
}

// The byte offset of the first character of the set.
template <std::size_t N>
std::optional<std::size_t> find_any(std::string_view text, const Encoded (&set)[N],
                                    const std::array<bool, 256>& leads) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!leads[byte(i)]) continue;
    for (const Encoded& encoded : set) {
      if (byte(i) != encoded.lead) continue;
      if (encoded.second == 0) return i;
      if (i + 1 >= text.size() || byte(i + 1) != encoded.second) continue;
      if (encoded.third_low == 0) return i;
      if (i + 2 < text.size() && byte(i + 2) >= encoded.third_low && byte(i + 2) <= encoded.third_high) return i;
    }
  }
  return std::nullopt;
}

constexpr std::array<bool, 256> kBidiLeads = lead_bytes(kBidiControls);
constexpr std::array<bool, 256> kParagraphBoundaryLeads = lead_bytes(kParagraphBoundaries);

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of ASCII digits at the start of `text`.
std::size_t digit_run(std::string_view text) {
  return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), is_digit) - text.begin());
}

// One or more digits, without a leading zero unless they are exactly "0".
bool is_integer_part(std::string_view digits) {
  return !digits.empty() && digit_run(digits) == digits.size() && (digits[0] != '0' || digits.size() == 1);
}

}  // namespace

bool contains_bidi_control(std::string_view text) { return find_any(text, kBidiControls, kBidiLeads).has_value(); }

std::optional<std::size_t> find_bidi_control(std::string_view text) { return find_any(text, kBidiControls, kBidiLeads); }

bool contains_paragraph_boundary(std::string_view text) {
  return find_any(text, kParagraphBoundaries, kParagraphBoundaryLeads).has_value();
}

bool is_int_wire_literal(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = text.substr(negative ? 1 : 0);
  return is_integer_part(digits) && !(negative && digits == "0");
}

bool is_decimal_wire_literal(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (!is_integer_part(text.substr(0, point))) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(point + 1);
  return !fraction.empty() && digit_run(fraction) == fraction.size();
}

bool has_datetime_wire_shape(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return false;
  }
  const auto parts = split_datetime_wire_value(text);
  if (!parts) return false;
  return text.ends_with('Z') || parts->second.find_first_of("+-") != std::string_view::npos;
}

std::optional<std::pair<std::string_view, std::string_view>> split_datetime_wire_value(std::string_view text) {
  const std::size_t t = text.find('T');
  if (t == std::string_view::npos) return std::nullopt;
  return std::pair{text.substr(0, t), text.substr(t + 1)};
}

bool has_slot_marker_shape(std::string_view text) {
  return text.size() >= 13 && text.starts_with("__NELVO_SLOT_") && text.ends_with("__");
}

std::optional<std::string> parse_exact_decimal(std::string_view text) {
  if (!is_decimal_wire_literal(text)) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view integer = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  while (fraction.ends_with('0')) fraction.remove_suffix(1);
  std::string normal;
  if (negative && !(integer == "0" && fraction.empty())) normal.push_back('-');
  normal += integer;
  if (!fraction.empty()) {
    normal.push_back('.');
    normal += fraction;
  }
  return normal;
}

}  // namespace i18n_common
