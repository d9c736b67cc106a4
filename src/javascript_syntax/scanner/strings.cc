// String literals of strict code. No raw LF or CR (U+2028 and U+2029 may stand raw); escapes are
// the single-character ones, `\x` with two hex digits, `\u` with four or a braced code point up
// to U+10FFFF, `\0` not before a digit, and a backslash before a line terminator; octal escapes
// and `\8`, `\9` are refused.
#include "javascript_syntax/scanner/escapes.h"
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {

EscapeCheck check_escape(const char* at, const char* end) {
  // `at` is the backslash; a backslash last in the text leaves nothing to escape.
  if (at + 1 >= end) return {EscapeCheck::Verdict::bad, at + 1};
  const char* p = at + 1;
  auto is_hex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
  switch (*p) {
    case '0':
      if (p + 1 < end && p[1] >= '0' && p[1] <= '9') return {EscapeCheck::Verdict::bad, p + 2};
      return {EscapeCheck::Verdict::good, p + 1};
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return {EscapeCheck::Verdict::bad, p + 1};
    case 'x':
      if (end - p >= 3 && is_hex(p[1]) && is_hex(p[2])) return {EscapeCheck::Verdict::good, p + 3};
      return {EscapeCheck::Verdict::bad, p + 1};
    case 'u': {
      ++p;
      if (p < end && *p == '{') {
        ++p;
        std::uint32_t value = 0;
        int digits = 0;
        for (; p < end && is_hex(*p); ++p, ++digits) {
          value = value * 16 + static_cast<std::uint32_t>(*p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10);
          if (value > 0x10FFFF) return {EscapeCheck::Verdict::bad, p + 1};
        }
        if (digits == 0 || p >= end || *p != '}') return {EscapeCheck::Verdict::bad, p};
        return {EscapeCheck::Verdict::good, p + 1};
      }
      for (int i = 0; i < 4; ++i, ++p) {
        if (p >= end || !is_hex(*p)) return {EscapeCheck::Verdict::bad, p};
      }
      return {EscapeCheck::Verdict::good, p};
    }
    case '\r':
      // A line continuation; CR LF is one line terminator.
      return {EscapeCheck::Verdict::good, p + 1 < end && p[1] == '\n' ? p + 2 : p + 1};
    default: {
      // Any other character is itself; a multi-byte one is skipped whole.
      auto byte = static_cast<unsigned char>(*p);
      int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      if (end - p < length) length = static_cast<int>(end - p);
      return {EscapeCheck::Verdict::good, p + length};
    }
  }
}

Token Scanner::scan_string(char quote) {
  const char* from = at_;
  const char* at = at_ + 1;
  bool escaped = false;
  while (true) {
    // The common run: bytes that are neither the quote, a backslash nor a line end.
    while (at < end_ && *at != quote && *at != '\\' && *at != '\n' && *at != '\r') ++at;
    if (at >= end_ || *at == '\n' || *at == '\r') return fail(Message::unterminated_string, from, at);
    if (*at == quote) break;
    EscapeCheck escape = check_escape(at, end_);
    if (escape.verdict == EscapeCheck::Verdict::bad) return fail(Message::invalid_escape, at, escape.end);
    escaped = true;
    at = escape.end;
  }
  at_ = at + 1;
  Token token = make(TokenKind::string, from);
  token.escaped = escaped;
  return token;
}

}  // namespace javascript_syntax
