#pragma once
// The escape sequences strings and templates share.

namespace javascript_syntax {

struct EscapeCheck {
  enum class Verdict { good, bad };
  Verdict verdict;
  const char* end;  // after the escape (for a bad one: after what shows it bad)
};

// The escape whose backslash is at `at`, as a string literal of strict code takes it: an octal
// escape, `\8`, `\9`, `\0` before a digit, and an incomplete or out-of-range `\x` or `\u` are
// bad. A template takes the same ones (and a tagged template any).
EscapeCheck check_escape(const char* at, const char* end);

}  // namespace javascript_syntax
