#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "python_syntax/token.h"

namespace python_syntax {

enum class LineEnding : std::uint8_t { Lf, CrLf, Cr };

// "\n", "\r\n" or "\r".
std::string_view line_ending_text(LineEnding line_ending);

// The identity of this formatter as template formatting reports it: name, "@", version, "+",
// revision. Bump the revision with every change that can alter what `format_expression` returns,
// so that callers caching formatted output know to drop it.
inline constexpr std::string_view kExpressionFormatterIdentity = "nelvo-python-expression-formatter@1.0.0+1";

// The step of `format_expression` that refused a text.
enum class FormatStep : std::uint8_t {
  ParseExpression,  // the text is no expression in Bracketed mode
  ParseWrapper,     // the wrapper around it does not parse
  Layout,           // the layout could not be made
  WrapperShape,     // the printed wrapper lost its "x(" or its ")" and line ending
  ParseCandidate,   // the result does not parse
  CompareTree,      // the result is another expression
  CompareComments,  // a comment of the result stands elsewhere
};

struct FormatFailure {
  FormatStep step;
  std::string detail;  // the parser's or the layout's error text; empty for the comparisons
  // The parser or the layout found the text nested past its depth limit (kNestedTooDeeply).
  bool nested_too_deeply = false;
  // A step found too little of the calling thread's stack left: a text the caller's own parse
  // accepted may still be too deep here.
  bool for_stack = false;
};

// Formats one expression, read in Bracketed mode, for `width` columns: it is written inside a
// wrapper module, x((expression)), laid out (see `layout_expression`) at width + 2 with an
// indent of 2 and `line_ending`, and taken out of the wrapper again, its outer parentheses
// dropped when the rest parses alone; lines of the result end with LF. The result is checked:
// it parses, it is the same expression (`comparable_form`) and every comment keeps its
// placement (`collect_expression_comments`). A text holding a suppression comment or a string
// that spans lines is returned as it is.
std::expected<std::string, FormatFailure> format_expression(std::string_view text, std::uint16_t width,
                                                           LineEnding line_ending);

// The last steps of `format_expression`, on `printed`, the laid-out wrapper of `text`: takes
// the expression out of the wrapper and checks it against `text`.
std::expected<std::string, FormatFailure> candidate_from_printed_wrapper(std::string_view text, std::string_view printed,
                                                                        LineEnding line_ending);

// True when `text` parses in Bracketed mode and one of its string literals (an f- or t-string
// with its fields included) spans a line break.
bool has_multiline_string(std::string_view text);
// Whether a string token, or an f- or t-string from its start to its end, spans a line break,
// read from the tokens of `text`.
bool has_multiline_string(std::string_view text, const std::vector<Token>& tokens);

}  // namespace python_syntax
