// Regular expression literals: the body up to the `/` that no class and no backslash holds, on
// one line; then the flags. The pattern itself is checked by the pattern grammar.
#include "javascript_syntax/regex_pattern.h"
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {
namespace {

bool is_line_end(const char* at, const char* end) {
  if (*at == '\n' || *at == '\r') return true;
  return end - at >= 3 && static_cast<unsigned char>(at[0]) == 0xE2 && static_cast<unsigned char>(at[1]) == 0x80 &&
         (static_cast<unsigned char>(at[2]) == 0xA8 || static_cast<unsigned char>(at[2]) == 0xA9);
}

// Each of "dgimsuyv" at most once, and not both `u` and `v`.
bool valid_flags(std::string_view flags) {
  constexpr std::string_view kFlags = "dgimsuyv";
  unsigned seen = 0;
  for (char c : flags) {
    std::size_t bit = kFlags.find(c);
    if (bit == std::string_view::npos || (seen & (1u << bit)) != 0) return false;
    seen |= 1u << bit;
  }
  constexpr unsigned kUnicode = 1u << 5;
  constexpr unsigned kUnicodeSets = 1u << 7;
  return (seen & (kUnicode | kUnicodeSets)) != (kUnicode | kUnicodeSets);
}

}  // namespace

Token Scanner::regexp_at(const Token& slash) {
  if (error_.failed) return make(TokenKind::end, end_);
  const char* from = begin_ + slash.start;
  const char* at = from + 1;
  bool in_class = false;
  while (true) {
    if (at >= end_ || is_line_end(at, end_)) return fail(Message::unterminated_regexp, from, at);
    char c = *at;
    if (c == '\\') {
      ++at;
      if (at >= end_ || is_line_end(at, end_)) return fail(Message::unterminated_regexp, from, at);
      ++at;  // a multi-byte character after it continues as ordinary bytes
      continue;
    }
    if (c == '/' && !in_class) break;
    if (c == '[') in_class = true;
    if (c == ']') in_class = false;
    ++at;
  }
  const char* body_end = at;
  ++at;
  const char* flags_from = at;
  while (at < end_) {
    if (*at == '\\') return fail(Message::invalid_regexp_flags, flags_from, at + 1);
    std::size_t length = name_part_length(at);
    if (length == 0) break;
    at += length;
  }
  std::string_view flags(flags_from, static_cast<std::size_t>(at - flags_from));
  if (!valid_flags(flags)) return fail(Message::invalid_regexp_flags, flags_from, at);
  std::string_view body(from + 1, static_cast<std::size_t>(body_end - from - 1));
  switch (check_regex_pattern(body, flags)) {
    case PatternCheck::valid: break;
    case PatternCheck::invalid: return fail(Message::invalid_regexp, from, at);
    case PatternCheck::too_deep_for_stack: return fail(Message::too_deep_for_stack, from, at);
  }
  at_ = at;
  Token token = make(TokenKind::regexp, from);
  token.line_break_before = slash.line_break_before;
  return token;
}

}  // namespace javascript_syntax
