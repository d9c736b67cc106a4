/*
 * Turns byte offsets into parse errors that carry line, column and the source lines to show.
 * Errors with an offset pass through one of two builders, one for spans and one for single
 * positions, which check the offsets before reading any text. Callers that parsed only part of a
 * source have their offsets shifted into the whole source first.
 */
#include "template_grammar/parse_error.h"

#include <limits>
#include <utility>

#include "stack_guard/stack_guard.h"
#include "unicode/line_column.h"
#include "unicode/utf8.h"

namespace template_grammar {
namespace {

// Comparing with max - b avoids the wrap that a + b could make. A wrapped sum could land on a
// valid but wrong place, whereas the maximum lies past any text and ends as a ValueError.
std::size_t saturating_add(std::size_t a, std::size_t b) {
  return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

bool is_line_break(char byte) { return byte == '\n' || byte == '\r'; }

std::size_t line_start(std::string_view text, std::size_t offset) {
  if (offset == 0) return 0;
  // The search starts before `offset`, so an LF belongs to the line it ends: in "ab\ncd", offset 2
  // gives 0 and offset 3 gives 3.
  const std::size_t lf = text.rfind('\n', offset - 1);
  return lf == std::string_view::npos ? 0 : lf + 1;
}

// Just past the LF that ends the line holding `offset`, or the end of the text.
std::size_t line_end(std::string_view text, std::size_t offset) {
  const std::size_t lf = text.find('\n', offset);
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

std::size_t previous_char_start(std::string_view text, std::size_t offset) {
  if (offset == 0) return 0;
  // Steps back over UTF-8 continuation bytes: after a two-byte character at 0, offset 2 goes to 1
  // and then to 0.
  std::size_t at = offset - 1;
  while (at > 0 && !unicode::is_char_boundary(text, at)) --at;
  return at;
}

// The line's text with CR and LF shown as visible symbols, or with them removed.
std::string line_text(std::string_view line, bool show_line_breaks) {
  std::string out;
  // Going byte by byte cannot split a character, since CR and LF never occur inside a multi-byte
  // UTF-8 sequence.
  for (char byte : line) {
    if (!is_line_break(byte)) {
      out += byte;
    } else if (show_line_breaks) {
      out += byte == '\r' ? "\xE2\x90\x8D" : "\xE2\x90\x8A";  // ␍ ␊
    }
  }
  return out;
}

std::string_view line_holding(std::string_view text, std::size_t offset) {
  const std::size_t start = line_start(text, offset);
  return text.substr(start, line_end(text, offset) - start);
}

}  // namespace

ParseError span_syntax_error(std::string_view text, std::size_t start, std::size_t end, std::string message) {
  // The indexing below relies on these checks, which keep both offsets within the text and in
  // order.
  if (start > end || !unicode::is_char_boundary(text, start) || !unicode::is_char_boundary(text, end)) {
    return ValueError{std::move(message)};
  }
  SyntaxError error;
  error.start = start;
  error.end = end;
  error.is_span = true;
  error.start_position = unicode::line_column_at(text, start);
  error.end_position = unicode::line_column_at(text, end);
  if (error.end_position.column == 1) {
    // An end at the start of a line points just past the previous character, on its line.
    error.end_position = unicode::line_column_at(text, previous_char_start(text, end));
    error.end_position.column += 1;
  }
  // Only a break at either edge of the span turns the symbols on; one in its middle does not.
  // Testing start < end first keeps both reads in range.
  const bool show_line_breaks = start < end && (is_line_break(text[start]) || is_line_break(text[end - 1]));
  // The start of the last covered character, not `end`, decides whether a second line is shown. In
  // "ab\ncd", [0, 3) stays on one line, while [0, 4) reaches "cd".
  const std::size_t last = start < end ? previous_char_start(text, end) : start;
  error.line = line_text(line_holding(text, start), show_line_breaks);
  if (line_start(text, last) != line_start(text, start)) {
    error.continued_line = line_text(line_holding(text, last), show_line_breaks);
  }
  error.message = std::move(message);
  return error;
}

ParseError position_syntax_error(std::string_view text, std::size_t position, std::string message) {
  if (!unicode::is_char_boundary(text, position)) return ValueError{std::move(message)};
  SyntaxError error;
  error.start = position;
  error.end = position;
  error.start_position = unicode::line_column_at(text, position);
  error.end_position = error.start_position;
  // The end of the text is a valid position but has no byte to read, hence the size test first.
  const bool show_line_breaks = position < text.size() && is_line_break(text[position]);
  error.line = line_text(line_holding(text, position), show_line_breaks);
  error.message = std::move(message);
  return error;
}

ParseError error_at_range(std::string_view source, std::size_t byte_offset, std::size_t start, std::size_t end,
                          std::string message) {
  return span_syntax_error(source, saturating_add(start, byte_offset), saturating_add(end, byte_offset),
                           std::move(message));
}

// The failure position counts from the start of the parsed text, which begins at `byte_offset` in
// `source`: position 4 with offset 100 is shown at 104.
ParseError grammar_failure_error(std::string_view source, std::size_t byte_offset, const GrammarFailure& failure) {
  return position_syntax_error(source, saturating_add(failure.position, byte_offset),
                               "Failed to parse template: " + grammar_failure_message(failure));
}

StackRefusal template_stack_refusal() {
  return StackRefusal{"template is " + std::string(stack_guard::kTooDeepForStack)};
}

// The explicit return type matters: a deduced one would copy the string and leave a dangling
// reference. The result lives inside `error`, so it must not outlive it, and each alternative
// needs a `message` member.
const std::string& parse_error_message(const ParseError& error) {
  return std::visit([](const auto& variant) -> const std::string& { return variant.message; }, error);
}

}  // namespace template_grammar
