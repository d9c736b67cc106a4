#pragma once
#include <string>
#include <string_view>

namespace javascript_syntax {

// The value of an identifier as written: `\uXXXX` and `\u{...}` escapes decoded.
struct IdentifierValue {
  std::string name;
  bool escaped = false;  // it held at least one escape
  bool valid = true;     // every character may stand where it stands, escapes included
};

IdentifierValue identifier_value(std::string_view written);

// ASCII without escapes: the value is the text as written.
bool is_plain_ascii(std::string_view written);

// A word that strict module code never takes as a binding or reference name.
bool is_reserved_word(std::string_view name);

// `\n`, `\r`, U+2028 or U+2029 somewhere in `text`.
bool has_line_terminator(std::string_view text);

}  // namespace javascript_syntax
