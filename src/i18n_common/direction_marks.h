#pragma once
#include <string>
#include <string_view>

namespace i18n_common {

// `text` without U+200E LEFT-TO-RIGHT MARK, U+200F RIGHT-TO-LEFT MARK and U+061C ARABIC LETTER
// MARK; every other character copied in order.
std::string strip_direction_marks(std::string_view text);

}  // namespace i18n_common
