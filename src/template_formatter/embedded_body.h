#pragma once
// Whether a script or style body, or a provider's replacement for it, can move to another
// indentation without changing its meaning, and the form in which providers receive a body.
// The scans are conservative: a string, template literal or comment spanning a line break, or
// an escaped line break, would change if its lines were re-indented, and a slash whose reading
// (division or regular expression) is unsure refuses when a quote follows it on its line.
// They decode the text once into code points and are linear.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "template_formatter/embedded_element.h"

namespace template_formatter {

// Line endings made LF, whitespace-only lines dropped at both ends, the common leading run of
// spaces and tabs removed; no final LF.
std::string normalize_embedded_body(std::string_view text);

// `language` is JavaScript or CSS; every value other than JavaScript is read as CSS.
bool has_whitespace_sensitive_token(std::string_view text, EmbeddedLanguage language);

struct QuotedToken {
  bool sensitive = false;
  std::size_t end = 0;  // the position after the token (the text's end when unterminated)
};

// The string or template literal that opens with `quote` at `position`.
QuotedToken scan_quoted_token(std::span<const char32_t> points, std::size_t position, char32_t quote, bool javascript);

// A byte-order mark, a JavaScript "#!" line or a CSS "@charset" rule at the start of the text:
// bytes that only mean something at the very start of a file.
bool has_position_sensitive_sentinel(std::string_view text, EmbeddedLanguage language);

}  // namespace template_formatter
