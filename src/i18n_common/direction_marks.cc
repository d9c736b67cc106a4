/*
 * Copies text while dropping three invisible direction marks, matched as whole byte sequences.
 */
#include "i18n_common/direction_marks.h"

#include <array>

namespace i18n_common {
namespace {

constexpr std::array<std::string_view, 3> direction_marks = {"\u200E", "\u200F", "\u061C"};

std::size_t mark_length_at(std::string_view text, std::size_t offset) {
  for (const std::string_view mark : direction_marks) {
    if (text.substr(offset).starts_with(mark)) return mark.size();
  }
  return 0;
}

}  // namespace

std::string strip_direction_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    if (const std::size_t length = mark_length_at(text, offset)) {
      offset += length;
    } else {
      // One byte is copied at a time; in valid UTF-8 a mark's lead byte cannot occur inside
      // another character, so no match starts midway.
      out.push_back(text[offset++]);
    }
  }
  return out;
}

}  // namespace i18n_common
