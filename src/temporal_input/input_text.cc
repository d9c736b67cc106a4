/*
 * Compares typed text with the layout at the level of UTF-8 bytes. One function detects
 * bidirectional control characters, the other consumes an expected separator from the front of the
 * input and hands back the rest, treating three kinds of space as equal.
 */
#include "temporal_input/input_text.h"

#include <cstddef>

namespace temporal_input {
namespace {

// The byte length of the space, U+00A0 or U+202F at `offset`, or 0.
std::size_t space_length(std::string_view text, std::size_t offset) {
  // substr throws when offset is past the end; match_separator only calls with offsets inside the
  // text.
  const std::string_view rest = text.substr(offset);
  if (rest.starts_with(' ')) return 1;
  if (rest.starts_with("\u00A0")) return 2;
  if (rest.starts_with("\u202F")) return 3;
  return 0;
}

}  // namespace

bool has_bidi_control(std::string_view text) {
  // Both ranges are three-byte sequences E2 80 AA..AE and E2 81 A6..A9.
  for (std::size_t at = text.find('\xE2'); at != std::string_view::npos && at + 2 < text.size();
       at = text.find('\xE2', at + 1)) {
    // char may be signed, and then bytes from 0x80 up would compare as negative numbers.
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (second == 0x80 && third >= 0xAA && third <= 0xAE) return true;
    if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return true;
  }
  return false;
}

std::expected<std::string_view, FieldScanError> match_separator(std::string_view separator, std::string_view rest) {
  std::size_t in_separator = 0;
  std::size_t in_rest = 0;
  while (in_separator < separator.size()) {
    // Tested before any comparison, so input that runs out is unfinished rather than wrong: for
    // separator ", " the input "," is incomplete and ";" is invalid.
    if (in_rest == rest.size())
      return std::unexpected(FieldScanError{ParseState::incomplete, "unfinished_date_separator"});
    const std::size_t separator_space = space_length(separator, in_separator);
    const std::size_t rest_space = space_length(rest, in_rest);
    if (separator_space != 0 && rest_space != 0) {
      // The two sides may advance by different amounts: U+202F in the layout takes three bytes, a
      // typed plain space one.
      in_separator += separator_space;
      in_rest += rest_space;
    } else if (separator_space == 0 && separator[in_separator] == rest[in_rest]) {
      ++in_separator;
      ++in_rest;
    } else {
      return std::unexpected(FieldScanError{ParseState::invalid, "wrong_date_separator"});
    }
  }
  return rest.substr(in_rest);
}

}  // namespace temporal_input
