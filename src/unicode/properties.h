#pragma once
#include <string>
#include <string_view>

namespace unicode {

bool is_xid_start(char32_t code_point);
bool is_xid_continue(char32_t code_point);
bool is_white_space(char32_t code_point);  // the Unicode White_Space property
// `text` without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);
bool is_grapheme_extend(char32_t code_point);
// Printable in the sense of a debug form: not a control, format, surrogate, private-use,
// unassigned, line- or paragraph-separator character, nor a space other than U+0020.
bool is_printable(char32_t code_point);

// NFKC normal form of UTF-8 text (for identifiers and names compared as Python compares them).
std::string nfkc(std::string_view text);

}  // namespace unicode
