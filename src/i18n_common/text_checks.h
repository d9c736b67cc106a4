#pragma once
// The checks that keep bidi controls, paragraph boundaries and malformed wire values out of
// formatted text; the one definition of each set in the system. None fails or allocates, except
// parse_exact_decimal, which builds its normal form.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace i18n_common {

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
bool contains_bidi_control(std::string_view text);
// The byte offset of the first bidi control of the text, if any.
std::optional<std::size_t> find_bidi_control(std::string_view text);
// U+000A, U+000D, U+001C, U+001D, U+001E, U+0085, U+2029 (not U+2028, U+000B, U+000C or tab).
bool contains_paragraph_boundary(std::string_view text);

// An optional "-", then ASCII digits without a leading zero unless they are exactly "0"; "-0"
// is refused.
bool is_int_wire_literal(std::string_view text);
// An optional "-", ASCII digits without a leading zero unless they are exactly "0", then
// optionally "." and one or more digits; "-0" and "-0.0" are accepted.
bool is_decimal_wire_literal(std::string_view text);
// All ASCII, holds a "T", and ends with "Z" or has "+" or "-" after the first "T".
bool has_datetime_wire_shape(std::string_view text);
// The parts before and after the first "T", or nothing without one.
std::optional<std::pair<std::string_view, std::string_view>> split_datetime_wire_value(std::string_view text);
// At least 13 bytes, begins with "__NELVO_SLOT_" and ends with "__" (the two may overlap).
bool has_slot_marker_shape(std::string_view text);

// The normal form of a decimal wire literal: trailing fraction zeros dropped, the "." with
// them when nothing is left, and the "-" of a zero ("1.50" 1.5, "2.0" 2, "-0.00" 0); nothing
// for a text that is not one ("01", "1.", "1e3"). Equal values have byte-equal normal forms.
std::optional<std::string> parse_exact_decimal(std::string_view text);

}  // namespace i18n_common
