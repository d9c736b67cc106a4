/*
 * Copies byte text unchanged and encodes wider text unit by unit.
 */
#include "html_transform/utf8_form.h"

#include "unicode/utf8.h"

namespace html_transform {

template <class Unit>
std::string utf8_form(std::basic_string_view<Unit> text) {
  if constexpr (sizeof(Unit) == 1) {
    return std::string(text);
  } else {
    std::string out;
    // Each unit is encoded as a whole code point, so U+00E9 becomes two bytes; surrogate pairs are
    // not joined here.
    for (Unit unit : text) unicode::append_utf8(out, static_cast<char32_t>(unit));
    return out;
  }
}

template std::string utf8_form(std::string_view);
template std::string utf8_form(std::u16string_view);
template std::string utf8_form(std::u32string_view);

}  // namespace html_transform
