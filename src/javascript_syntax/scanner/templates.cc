// Template text: from a backtick, or from the `}` that closes a substitution, to the next
// backtick or `${`. Raw line terminators may stand in it; an escape that a string would refuse
// marks the token, which only a tagged template may hold.
#include "javascript_syntax/scanner/escapes.h"
#include "javascript_syntax/scanner/scanner.h"

namespace javascript_syntax {

Token Scanner::scan_template_text(const char* from, bool head) {
  const char* at = from + 1;
  bool bad_escape = false;
  while (true) {
    while (at < end_ && *at != '`' && *at != '\\' && *at != '$') ++at;
    if (at >= end_) return fail(Message::unterminated_template, from, end_);
    if (*at == '`') {
      at_ = at + 1;
      Token token = make(head ? TokenKind::template_full : TokenKind::template_tail, from);
      token.bad_escape = bad_escape;
      return token;
    }
    if (*at == '$') {
      if (at + 1 < end_ && at[1] == '{') {
        at_ = at + 2;
        Token token = make(head ? TokenKind::template_head : TokenKind::template_middle, from);
        token.bad_escape = bad_escape;
        return token;
      }
      ++at;
      continue;
    }
    EscapeCheck escape = check_escape(at, end_);
    if (escape.verdict == EscapeCheck::Verdict::bad) bad_escape = true;
    at = escape.end;
  }
}

Token Scanner::template_continuation_at(const Token& brace) {
  if (error_.failed) return make(TokenKind::end, end_);
  at_ = begin_ + brace.start;
  Token token = scan_template_text(at_, false);
  token.line_break_before = brace.line_break_before;
  return token;
}

}  // namespace javascript_syntax
