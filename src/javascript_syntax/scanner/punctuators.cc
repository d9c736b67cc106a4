// Punctuators, longest match first. `/` and `/=` are read as division here; `?.` before a
// digit is `?` (so `a?.5:b` stays a conditional).
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {

// `from` stays on the first byte while the cases choose `kind` and `length`. A branch that leaves
// `length` alone yields a one-character token. Each case either sets `kind`, which has no initial
// value, or returns.
Token Scanner::scan_punctuator() {
  const char* from = at_;
  // The remaining length is tested before the byte is read, so nothing at or past `end_` is
  // touched. With a lone `>` last in the text, `end_ - from` is 1, `next_is(1, '>')` is false and
  // the token is `greater`.
  auto next_is = [&](std::ptrdiff_t ahead, char c) { return end_ - from > ahead && from[ahead] == c; };
  TokenKind kind;
  std::ptrdiff_t length = 1;
  switch (*from) {
    case '{': kind = TokenKind::l_brace; break;
    case '}': kind = TokenKind::r_brace; break;
    case '(': kind = TokenKind::l_paren; break;
    case ')': kind = TokenKind::r_paren; break;
    case '[': kind = TokenKind::l_bracket; break;
    case ']': kind = TokenKind::r_bracket; break;
    case ';': kind = TokenKind::semicolon; break;
    case ',': kind = TokenKind::comma; break;
    case ':': kind = TokenKind::colon; break;
    case '~': kind = TokenKind::tilde; break;
    case '.':
      // Two dots without a third make a `dot` of length 1, and the next call starts on the second
      // dot.
      if (next_is(1, '.') && next_is(2, '.')) {
        kind = TokenKind::ellipsis;
        length = 3;
      } else {
        kind = TokenKind::dot;
      }
      break;
    case '?':
      if (next_is(1, '?')) {
        kind = next_is(2, '=') ? TokenKind::question_question_equal : TokenKind::question_question;
        length = next_is(2, '=') ? 3 : 2;
      } else if (next_is(1, '.') && !(end_ - from > 2 && from[2] >= '0' && from[2] <= '9')) {
        // In `a?.5:b` the digit at `from[2]` rules this branch out, so `?` comes back alone and
        // `next` then reads `.5` as a number. A `?.` that ends the text still lands here, since
        // there is no third byte to be a digit.
        kind = TokenKind::question_dot;
        length = 2;
      } else {
        kind = TokenKind::question;
      }
      break;
    case '=':
      if (next_is(1, '>')) {
        kind = TokenKind::arrow;
        length = 2;
      } else if (next_is(1, '=')) {
        kind = next_is(2, '=') ? TokenKind::equal_equal_equal : TokenKind::equal_equal;
        length = next_is(2, '=') ? 3 : 2;
      } else {
        kind = TokenKind::equal;
      }
      break;
    case '!':
      if (next_is(1, '=')) {
        kind = next_is(2, '=') ? TokenKind::not_equal_equal : TokenKind::not_equal;
        length = next_is(2, '=') ? 3 : 2;
      } else {
        kind = TokenKind::bang;
      }
      break;
    case '+':
      if (next_is(1, '+')) {
        kind = TokenKind::plus_plus;
        length = 2;
      } else if (next_is(1, '=')) {
        kind = TokenKind::plus_equal;
        length = 2;
      } else {
        kind = TokenKind::plus;
      }
      break;
    case '-':
      if (next_is(1, '-')) {
        kind = TokenKind::minus_minus;
        length = 2;
      } else if (next_is(1, '=')) {
        kind = TokenKind::minus_equal;
        length = 2;
      } else {
        kind = TokenKind::minus;
      }
      break;
    case '*':
      if (next_is(1, '*')) {
        kind = next_is(2, '=') ? TokenKind::star_star_equal : TokenKind::star_star;
        length = next_is(2, '=') ? 3 : 2;
      } else if (next_is(1, '=')) {
        kind = TokenKind::star_equal;
        length = 2;
      } else {
        kind = TokenKind::star;
      }
      break;
    case '/':
      // The first slash of a regular expression also comes through here, so `/=x/` gives
      // `slash_equal` at first. `regexp_at` takes only the start and the line break flag from that
      // token, so either kind leads it back to the same byte.
      kind = next_is(1, '=') ? TokenKind::slash_equal : TokenKind::slash;
      length = next_is(1, '=') ? 2 : 1;
      break;
    case '%':
      kind = next_is(1, '=') ? TokenKind::percent_equal : TokenKind::percent;
      length = next_is(1, '=') ? 2 : 1;
      break;
    case '^':
      kind = next_is(1, '=') ? TokenKind::caret_equal : TokenKind::caret;
      length = next_is(1, '=') ? 2 : 1;
      break;
    case '&':
      if (next_is(1, '&')) {
        kind = next_is(2, '=') ? TokenKind::and_and_equal : TokenKind::and_and;
        length = next_is(2, '=') ? 3 : 2;
      } else if (next_is(1, '=')) {
        kind = TokenKind::ampersand_equal;
        length = 2;
      } else {
        kind = TokenKind::ampersand;
      }
      break;
    case '|':
      if (next_is(1, '|')) {
        kind = next_is(2, '=') ? TokenKind::or_or_equal : TokenKind::or_or;
        length = next_is(2, '=') ? 3 : 2;
      } else if (next_is(1, '=')) {
        kind = TokenKind::bar_equal;
        length = 2;
      } else {
        kind = TokenKind::bar;
      }
      break;
    case '<':
      if (next_is(1, '<')) {
        kind = next_is(2, '=') ? TokenKind::shift_left_equal : TokenKind::shift_left;
        length = next_is(2, '=') ? 3 : 2;
      } else if (next_is(1, '=')) {
        kind = TokenKind::less_equal;
        length = 2;
      } else {
        kind = TokenKind::less;
      }
      break;
    case '>':
      if (next_is(1, '>')) {
        // The third `>` is looked for before any `=`, because the position of the `=` depends on
        // it: `>>>=` finds it at offset 3 and has length 4, while `>>=` finds it at offset 2 and
        // has length 3.
        if (next_is(2, '>')) {
          kind = next_is(3, '=') ? TokenKind::shift_right_unsigned_equal : TokenKind::shift_right_unsigned;
          length = next_is(3, '=') ? 4 : 3;
        } else {
          kind = next_is(2, '=') ? TokenKind::shift_right_equal : TokenKind::shift_right;
          length = next_is(2, '=') ? 3 : 2;
        }
      } else if (next_is(1, '=')) {
        kind = TokenKind::greater_equal;
        length = 2;
      } else {
        kind = TokenKind::greater;
      }
      break;
    // Bytes from 0x80 up do not reach this through `next`, which sends them to
    // `scan_escaped_name`; an ASCII byte such as `@` does.
    default: return fail(Message::invalid_character, from, from + 1);
  }
  // The cursor must move before `make`, which takes the token's end from `at_`.
  at_ = from + length;
  return make(kind, from);
}

}  // namespace javascript_syntax
