#pragma once
#include <string_view>

namespace javascript_syntax {

// The value of a hexadecimal digit, or -1.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Numeric literal rules of strict code that the grammar's lexer leaves open: no legacy octal or
// leading-zero decimal, `_` only between two digits, a BigInt suffix only on an integer.
// `next` is the byte after the literal (0 at the end): a literal may not run into a name.
bool is_valid_number(std::string_view literal, char next);

// One escape sequence of a string or template (`\` included) in strict code: no octal escape,
// no `\8` or `\9`, `\0` not before a digit (`next` is the byte after the escape), and `\x`, `\u`
// escapes complete and in range.
bool is_valid_escape(std::string_view escape, char next);

// A string literal (quotes included) holds no line feed or carriage return but in a line
// continuation (`\` before the line break); the grammar's lexer lets one end the string.
bool is_valid_string_literal(std::string_view literal);

// Regular-expression flags: each of "dgimsuyv" at most once, and not both `u` and `v`.
bool is_valid_regex_flags(std::string_view flags);

}  // namespace javascript_syntax
