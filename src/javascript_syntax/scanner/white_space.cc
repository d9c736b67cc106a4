// White space, line terminators and comments between tokens. A line terminator (LF, CR, U+2028,
// U+2029), or a block comment that holds one, sets the flag that automatic semicolon insertion
// and the no-line-break rules read on the next token.
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {
namespace {

// The non-ASCII white space: U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000 (the Zs
// category) and U+FEFF. Returns its length in bytes at `at`, or 0.
int white_space_length(const unsigned char* at, const unsigned char* end) {
  std::ptrdiff_t left = end - at;
  if (at[0] == 0xC2) return left >= 2 && at[1] == 0xA0 ? 2 : 0;
  if (left < 3) return 0;
  switch (at[0]) {
    case 0xE1: return at[1] == 0x9A && at[2] == 0x80 ? 3 : 0;
    case 0xE2:
      if (at[1] == 0x80) return (at[2] >= 0x80 && at[2] <= 0x8A) || at[2] == 0xAF ? 3 : 0;
      return at[1] == 0x81 && at[2] == 0x9F ? 3 : 0;
    case 0xE3: return at[1] == 0x80 && at[2] == 0x80 ? 3 : 0;
    case 0xEF: return at[1] == 0xBB && at[2] == 0xBF ? 3 : 0;
    default: return 0;
  }
}

// U+2028 or U+2029 at `at` (E2 80 A8 or E2 80 A9).
bool is_separator_line_end(const unsigned char* at, const unsigned char* end) {
  return end - at >= 3 && at[0] == 0xE2 && at[1] == 0x80 && (at[2] == 0xA8 || at[2] == 0xA9);
}

}  // namespace

void Scanner::skip_hashbang() {
  if (end_ - at_ < 2 || at_[0] != '#' || at_[1] != '!') return;
  at_ += 2;
  skip_line_comment();
}

void Scanner::skip_line_comment() {
  const auto* at = reinterpret_cast<const unsigned char*>(at_);
  const auto* end = reinterpret_cast<const unsigned char*>(end_);
  while (at < end) {
    unsigned char c = *at;
    if (c == '\n' || c == '\r') break;
    if (c == 0xE2 && is_separator_line_end(at, end)) break;
    ++at;
  }
  at_ = reinterpret_cast<const char*>(at);
}

bool Scanner::skip_block_comment() {
  const auto* at = reinterpret_cast<const unsigned char*>(at_ + 2);
  const auto* end = reinterpret_cast<const unsigned char*>(end_);
  while (at < end) {
    unsigned char c = *at;
    if (c == '*' && at + 1 < end && at[1] == '/') {
      at_ = reinterpret_cast<const char*>(at + 2);
      return true;
    }
    if (c == '\n' || c == '\r' || (c == 0xE2 && is_separator_line_end(at, end))) line_break_ = true;
    ++at;
  }
  return false;
}

void Scanner::skip_trivia() {
  while (at_ < end_) {
    auto c = static_cast<unsigned char>(*at_);
    switch (c) {
      case ' ':
      case '\t':
      case '\v':
      case '\f': ++at_; continue;
      case '\n':
      case '\r':
        line_break_ = true;
        ++at_;
        continue;
      case '/':
        if (at_ + 1 < end_ && at_[1] == '/') {
          at_ += 2;
          skip_line_comment();
          continue;
        }
        if (at_ + 1 < end_ && at_[1] == '*') {
          const char* start = at_;
          if (!skip_block_comment()) {
            fail(Message::unterminated_comment, start, end_);
            return;
          }
          continue;
        }
        return;
      default: {
        if (c < 0x80) return;
        const auto* at = reinterpret_cast<const unsigned char*>(at_);
        const auto* end = reinterpret_cast<const unsigned char*>(end_);
        if (is_separator_line_end(at, end)) {
          line_break_ = true;
          at_ += 3;
          continue;
        }
        int length = white_space_length(at, end);
        if (length == 0) return;
        at_ += length;
      }
    }
  }
}

}  // namespace javascript_syntax
