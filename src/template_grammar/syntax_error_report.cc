// The text of a positioned error, as users read it in exceptions and diagnostics.
#include <algorithm>
#include <string>

#include "template_grammar/parse_error.h"
#include "unicode/utf8.h"

namespace template_grammar {
namespace {

// The first `count` characters of the line as blanks, tabs kept, so a caret lands under the column.
std::string indent_under(std::string_view line, std::size_t count) {
  std::string out;
  // Counts characters, not bytes: a two-byte letter moves `at` by 2 but adds one blank. The line's
  // end also stops the loop, so a larger count adds nothing more.
  for (std::size_t at = 0; at < line.size() && count > 0; --count) {
    out += line[at] == '\t' ? '\t' : ' ';
    at += unicode::decode_at(line, at).length;
  }
  return out;
}

std::string underline(const SyntaxError& error) {
  std::size_t start = error.start_position.column;
  if (!error.is_span) return indent_under(error.line, start - 1) + "^---";
  std::size_t end = error.end_position.column;
  // End columns are exclusive. After the swap the old end is on the left, so the last column it
  // covers is one lower; the old start is on the right and must stay covered, so the new end is
  // one higher. Columns 9 to 4 become 3 to 10: carets under 3 and 9, five dashes between.
  if (end < start) {  // a span over lines may end left of where it starts
    std::swap(start, end);
    start = start > 0 ? start - 1 : 0;
    end += 1;
  }
  std::string out = indent_under(error.line, start > 0 ? start - 1 : 0) + "^";
  // The guard keeps the unsigned `end - start - 2` from wrapping. Columns 3 to 7 give ^--^; an
  // empty or one-column span keeps the single caret.
  if (end - start > 1) out += std::string(end - start - 2, '-') + "^";
  return out;
}

std::string right_aligned(std::size_t number, std::size_t width) {
  std::string digits = std::to_string(number);
  // std::min keeps the subtraction from wrapping when the digits are wider than `width`.
  return std::string(width - std::min(width, digits.size()), ' ') + digits;
}

}  // namespace

std::string render_syntax_error(const SyntaxError& error) {
  const std::size_t start_line = error.start_position.line;
  const std::size_t end_line = error.end_position.line;
  const std::size_t width = std::to_string(std::max(start_line, end_line)).size();
  const std::string blank(width, ' ');
  std::string out = blank + "--> " + std::to_string(start_line) + ":" + std::to_string(error.start_position.column) +
                    "\n" + blank + " |\n";
  if (error.is_span && error.continued_line) {
    out += right_aligned(start_line, width) + " | " + error.line + "\n";
    if (end_line > start_line + 1) out += blank + " | ...\n";
    out += right_aligned(end_line, width) + " | " + *error.continued_line + "\n";
  } else {
    out += std::to_string(start_line) + " | " + error.line + "\n";
  }
  out += blank + " | " + underline(error) + "\n" + blank + " |\n" + blank + " = " + error.message;
  return out;
}

std::string fmt_parse_error(const ParseError& error) {
  if (const auto* syntax = std::get_if<SyntaxError>(&error)) return "Parse error: " + render_syntax_error(*syntax);
  return "Parse error: " + parse_error_message(error);
}

ParseDiagnostic to_parse_diagnostic(const ParseError& error) {
  ParseDiagnostic diagnostic;
  diagnostic.message = fmt_parse_error(error);
  const auto* syntax = std::get_if<SyntaxError>(&error);
  // Without a syntax error there is no position to copy, so the index, line and column fields stay
  // as ParseDiagnostic initialises them.
  if (syntax == nullptr) {
    diagnostic.code = "nelvo.parse.value";
    return diagnostic;
  }
  diagnostic.code = "nelvo.parse.syntax";
  diagnostic.start_index = syntax->start;
  // A point error becomes an empty range at its start.
  diagnostic.end_index = syntax->is_span ? syntax->end : syntax->start;
  diagnostic.start_line = syntax->start_position.line;
  diagnostic.start_column = syntax->start_position.column;
  diagnostic.end_line = syntax->end_position.line;
  diagnostic.end_column = syntax->end_position.column;
  return diagnostic;
}

}  // namespace template_grammar
