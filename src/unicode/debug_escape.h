#pragma once
#include <string>
#include <string_view>

namespace unicode {

// Appends `text` as it appears in a record's one-line debug form: tab, CR, LF and NUL as
// \t \r \n \0, a backslash and the `quote` character behind a backslash, and characters that
// are not printable or that extend a grapheme (a lone surrogate included) as \u{hex}, and a byte
// that begins no character as \xhh, so the result is always valid UTF-8. Everything else is
// copied unchanged. `quote` is '"' for texts and '\'' for single characters.
void append_debug_escaped(std::string& out, std::string_view text, char quote);

// The quoted debug form: `quote`, the escaped text, `quote`.
std::string debug_quoted(std::string_view text, char quote = '"');

}  // namespace unicode
