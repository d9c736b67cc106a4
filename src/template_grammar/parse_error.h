#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "template_grammar/grammar.h"
#include "template_grammar/parse_diagnostic.h"
#include "unicode/line_column.h"

namespace template_grammar {

using LineColumn = unicode::LineColumn;  // 1-based line; column in characters, 1-based

// An error shown at a place in the source: one position (start == end, not a span) or a span
// [start, end). Lines end at LF; CR is an ordinary character.
struct SyntaxError {
  std::size_t start = 0;
  std::size_t end = 0;
  bool is_span = false;
  LineColumn start_position;
  LineColumn end_position;
  std::string line;                          // the line that holds the start
  std::optional<std::string> continued_line; // the last line of a span over several lines
  std::string message;
  friend bool operator==(const SyntaxError&, const SyntaxError&) = default;
};

// An error without a position.
struct ValueError {
  std::string message;
  friend bool operator==(const ValueError&, const ValueError&) = default;
};

// No verdict on the source: a step found too little of the calling thread's stack left to read
// it, and the same source may parse on a larger stack. The message says so, in the words of the
// step that refused ("... too deep for this thread's stack ...").
struct StackRefusal {
  std::string message;
  friend bool operator==(const StackRefusal&, const StackRefusal&) = default;
};

using ParseError = std::variant<SyntaxError, ValueError, StackRefusal>;

// The refusal of a parse that found too little of the calling thread's stack left to begin.
StackRefusal template_stack_refusal();

// A span error over [start, end) of `text`. A range that cannot be shown (reversed, past the
// end, or cutting a character) gives a value error with the same message instead.
ParseError span_syntax_error(std::string_view text, std::size_t start, std::size_t end, std::string message);

// A position error at `position` of `text` (a value error when it is not a character boundary).
ParseError position_syntax_error(std::string_view text, std::size_t position, std::string message);

// The range [start, end) of the text being converted, moved by `byte_offset` into `source`
// (saturating), shown in `source` when it can be.
ParseError error_at_range(std::string_view source, std::size_t byte_offset, std::size_t start, std::size_t end,
                          std::string message);

// "Failed to parse template: " and the failure's message, at the failure position moved by
// `byte_offset` into `source`.
ParseError grammar_failure_error(std::string_view source, std::size_t byte_offset, const GrammarFailure& failure);

// The message without position.
const std::string& parse_error_message(const ParseError& error);

// The positioned report: "--> line:column", the source line(s), an underline, "= message".
std::string render_syntax_error(const SyntaxError& error);

// "Parse error: " followed by the value error's or the stack refusal's message, or the rendered report.
std::string fmt_parse_error(const ParseError& error);

// Code "nelvo.parse.syntax" with the six positions, or "nelvo.parse.value" with none (a stack
// refusal too, which callers are expected to tell apart before).
ParseDiagnostic to_parse_diagnostic(const ParseError& error);

}  // namespace template_grammar
