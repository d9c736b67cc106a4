// Numeric literals of strict code: decimal with fraction and exponent, hexadecimal, octal and
// binary with the `0x`, `0o`, `0b` prefixes, `_` only between two digits, `n` for a BigInt on
// an integer. No legacy octal (`017`) and no decimal with a leading zero (`08`). A literal may
// not run straight into a name or a digit (`3in`, `1.a`).
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {
namespace {

bool is_digit_of(char c, int radix) {
  switch (radix) {
    case 2: return c == '0' || c == '1';
    case 8: return c >= '0' && c <= '7';
    case 16: return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
    default: return c >= '0' && c <= '9';
  }
}

// Digits of `radix` with single separators between them, from `at`; false when a separator
// does not stand between two digits. `at` is left after the last digit; `count` says how many.
bool read_digits(const char*& at, const char* end, int radix, int& count) {
  count = 0;
  while (at < end) {
    if (is_digit_of(*at, radix)) {
      ++at;
      ++count;
    } else if (*at == '_') {
      if (count == 0 || at + 1 >= end || !is_digit_of(at[1], radix)) return false;
      ++at;
    } else {
      break;
    }
  }
  return true;
}

}  // namespace

Token Scanner::scan_number() {
  const char* from = at_;
  const char* at = at_;
  TokenKind kind = TokenKind::number;
  int count = 0;
  bool integer = true;
  if (*at == '0' && at + 1 < end_ && ((at[1] | 0x20) == 'x' || (at[1] | 0x20) == 'o' || (at[1] | 0x20) == 'b')) {
    char marker = static_cast<char>(at[1] | 0x20);
    int radix = marker == 'x' ? 16 : marker == 'o' ? 8 : 2;
    at += 2;
    if (!read_digits(at, end_, radix, count) || count == 0) return fail(Message::invalid_number, from, at + 1);
  } else {
    if (*at == '0' && at + 1 < end_ && (is_digit_of(at[1], 10) || at[1] == '_')) {
      return fail(Message::invalid_number, from, at + 2);  // legacy octal, or a leading zero
    }
    if (*at != '.' && !read_digits(at, end_, 10, count)) return fail(Message::invalid_number, from, at + 1);
    if (at < end_ && *at == '.') {
      integer = false;
      ++at;
      if (at < end_ && *at == '_') return fail(Message::invalid_number, from, at + 1);
      int fraction = 0;
      if (!read_digits(at, end_, 10, fraction)) return fail(Message::invalid_number, from, at + 1);
      if (count == 0 && fraction == 0) return fail(Message::invalid_number, from, at);
    }
    if (at < end_ && (*at | 0x20) == 'e') {
      integer = false;
      ++at;
      if (at < end_ && (*at == '+' || *at == '-')) ++at;
      int exponent = 0;
      if (at < end_ && *at == '_') return fail(Message::invalid_number, from, at + 1);
      if (!read_digits(at, end_, 10, exponent) || exponent == 0) return fail(Message::invalid_number, from, at + 1);
    }
  }
  if (at < end_ && *at == 'n') {
    if (!integer) return fail(Message::invalid_number, from, at + 1);
    kind = TokenKind::bigint;
    ++at;
  }
  if (at < end_ && (is_digit_of(*at, 10) || starts_name_at(at))) return fail(Message::invalid_number, from, at + 1);
  at_ = at;
  return make(kind, from);
}

}  // namespace javascript_syntax
