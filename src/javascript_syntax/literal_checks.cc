/*
 * Checks the spelling of single literals that a caller has already cut out of the source: numbers,
 * escapes, strings and regular-expression flags. Each check is a pure function of its arguments
 * that returns a verdict and no message. The number and escape checks also take the byte that
 * follows, because some rules depend on it, and share the digit helpers at the top.
 */
#include "javascript_syntax/literal_checks.h"

#include <cstdint>

namespace javascript_syntax {
namespace {

bool is_decimal(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return hex_digit(c) >= 0; }

bool is_digit_of(char c, int radix) {
  switch (radix) {
    case 2: return c == '0' || c == '1';
    case 8: return c >= '0' && c <= '7';
    case 16: return is_hex(c);
    default: return is_decimal(c);
  }
}

bool may_continue_name(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_decimal(c) || c == '_' || c == '$' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

bool is_valid_number(std::string_view literal, char next) {
  if (literal.empty() || may_continue_name(next)) return false;
  int radix = 10;
  std::size_t digits_from = 0;
  if (literal.size() >= 2 && literal[0] == '0') {
    // Setting bit 0x20 folds `X`, `O` and `B` to lower case, so `0XFF` and `0xff` both get radix
    // 16.
    char marker = static_cast<char>(literal[1] | 0x20);
    if (marker == 'x') radix = 16;
    if (marker == 'o') radix = 8;
    if (marker == 'b') radix = 2;
    if (radix != 10) {
      digits_from = 2;
    } else if (is_decimal(literal[1]) || literal[1] == '_') {
      return false;  // legacy octal or a leading-zero decimal
    }
  }
  bool big_int = literal.back() == 'n';
  std::string_view body = literal.substr(digits_from, literal.size() - digits_from - (big_int ? 1 : 0));
  if (body.empty()) return false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c == '_') {
      // The bounds tests come first, so the two neighbour reads stay inside `body`: `1_000`
      // passes, `1__0`, `1_` and `0x_1` do not.
      if (i == 0 || i + 1 == body.size() || !is_digit_of(body[i - 1], radix) || !is_digit_of(body[i + 1], radix)) {
        return false;
      }
    } else if (radix == 10 && (c == '.' || c == 'e' || c == 'E')) {
      if (big_int) return false;
    } else if (radix == 10 && (c == '+' || c == '-')) {
      // A sign is part of the number just after the exponent letter, as in `1e-5`.
      if (i == 0 || (body[i - 1] | 0x20) != 'e') return false;
    } else if (!is_digit_of(c, radix)) {
      return false;
    }
  }
  return true;
}

bool is_valid_escape(std::string_view escape, char next) {
  if (escape.size() < 2) return false;
  char c = escape[1];
  if (c == '0') return escape.size() == 2 && !is_decimal(next);
  if (c >= '1' && c <= '9') return false;
  if (c == 'x') return escape.size() == 4 && is_hex(escape[2]) && is_hex(escape[3]);
  if (c != 'u') return true;
  if (escape.size() >= 3 && escape[2] == '{') {
    if (escape.size() < 5 || escape.back() != '}') return false;
    std::uint32_t value = 0;
    for (std::size_t i = 3; i + 1 < escape.size(); ++i) {
      if (!is_hex(escape[i])) return false;
      value = value * 16 + static_cast<std::uint32_t>(hex_digit(escape[i]));
      // Testing after each digit keeps `value` from overflowing however many digits follow;
      // leading zeros are harmless.
      if (value > 0x10FFFF) return false;
    }
    return true;
  }
  if (escape.size() != 6) return false;
  for (std::size_t i = 2; i < 6; ++i) {
    if (!is_hex(escape[i])) return false;
  }
  return true;
}

bool is_valid_string_literal(std::string_view literal) {
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\\') {
      ++i;  // an escaped character, or the first byte of a line continuation
      if (i + 1 < literal.size() && literal[i] == '\r' && literal[i + 1] == '\n') ++i;
    } else if (literal[i] == '\n' || literal[i] == '\r') {
      return false;
    }
  }
  return true;
}

bool is_valid_regex_flags(std::string_view flags) {
  constexpr std::string_view kFlags = "dgimsuyv";
  unsigned seen = 0;
  for (char c : flags) {
    std::size_t bit = kFlags.find(c);
    // Each flag's bit is its index in `kFlags`: in `gg` the second `g` finds bit 1 already set.
    if (bit == std::string_view::npos || (seen & (1u << bit))) return false;
    seen |= 1u << bit;
  }
  constexpr unsigned kUnicode = 1u << 5;
  constexpr unsigned kUnicodeSets = 1u << 7;
  return (seen & (kUnicode | kUnicodeSets)) != (kUnicode | kUnicodeSets);
}

}  // namespace javascript_syntax
