#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "python_syntax/syntax_error.h"

namespace python_syntax {

// The letters in front of a string's opening quote, in any case and order Python allows:
// r, u, b, br, f, fr, t, tr.
struct StringPrefix {
  bool raw = false;
  bool bytes = false;
  bool unicode = false;   // u: no effect, but Python keeps it (ast's kind 'u')
  bool format = false;    // f-string
  bool template_ = false; // t-string

  friend bool operator==(const StringPrefix&, const StringPrefix&) = default;
};

// The prefix spelled by `letters`, or nothing when they are no valid prefix (then they are a name).
std::optional<StringPrefix> read_string_prefix(std::string_view letters);

// How one string token is written.
struct StringShape {
  StringPrefix prefix;
  std::uint32_t prefix_length = 0;
  char quote = '\'';   // ' or "
  bool triple = false; // ''' or """
};

// The shape of the source text of a String, FStringStart or TStringStart token.
StringShape read_string_shape(std::string_view token_text);

// Appends the value of literal text to `out`: escape sequences decoded unless raw, every line
// break (CR, LF, CR LF) as LF, and for the literal text of f- and t-strings (`doubled_braces`)
// `{{` and `}}` as one brace. A str value is UTF-8; a lone surrogate written as an escape
// (\ud800) is kept in its three-byte generalised UTF-8 form. A bytes value is raw bytes.
// `body_start` is the offset of `body` in the parsed text, for the error's range.
std::optional<SyntaxError> decode_literal_text(std::string& out, std::string_view body, std::uint32_t body_start,
                                               const StringPrefix& prefix, bool doubled_braces);

}  // namespace python_syntax
