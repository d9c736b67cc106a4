/*
 * Sets up the cursor over a text and hands out one token per call, choosing the scanning routine
 * by the token's first byte. Trivia is skipped first, so a line break noted there lands on the
 * token that `make` builds next, which also clears the flag. The first error moves the cursor to
 * the end, and from then on `next` returns only `end` tokens.
 */
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {

Scanner::Scanner(std::string_view text, FirstError& error, DecodedNames& decoded, bool module_start)
    : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()), error_(error), decoded_(decoded) {
  if (module_start) skip_hashbang();
}

Token Scanner::make(TokenKind kind, const char* from) {
  Token token;
  token.kind = kind;
  token.word = kind;
  token.line_break_before = line_break_;
  token.start = offset(from);
  token.end = offset(at_);
  line_break_ = false;
  return token;
}

Token Scanner::fail(Message message, const char* from, const char* to) {
  // Callers may pass `at + 1` with `at` already at the end, as for a bare `0x`, so the range is
  // cut back to the text.
  if (to > end_) to = end_;
  if (to < from) to = from;
  error_.set(message, offset(from), offset(to));
  at_ = end_;
  return make(TokenKind::end, end_);
}

Token Scanner::next() {
  if (error_.failed) return make(TokenKind::end, end_);
  skip_trivia();
  if (error_.failed) return make(TokenKind::end, end_);
  if (at_ >= end_) return make(TokenKind::end, end_);
  auto c = static_cast<unsigned char>(*at_);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_') return scan_name(at_);
  if (c >= '0' && c <= '9') return scan_number();
  switch (c) {
    case '\'':
    case '"': return scan_string(static_cast<char>(c));
    case '`': return scan_template_text(at_, true);
    case '\\': return scan_escaped_name(at_);
    case '#': return scan_private_name();
    case '.':
      if (at_ + 1 < end_ && at_[1] >= '0' && at_[1] <= '9') return scan_number();
      return scan_punctuator();
    default:
      if (c >= 0x80) return scan_escaped_name(at_);
      return scan_punctuator();
  }
}

}  // namespace javascript_syntax
