#pragma once
// Every refusal of the template formatter is one `FormatError`: a kind that chooses a stable
// code, an English message, an optional byte range and, for syntax refusals, the parse
// diagnostic. Only the Python boundary turns it into `TemplateFormatError`.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "template_formatter/byte_range.h"
#include "template_grammar/parse_diagnostic.h"
#include "template_grammar/parse_error.h"

namespace template_formatter {

enum class FormatErrorKind : std::uint8_t {
  Syntax = 0,           // the input does not parse as a template
  Suppression = 1,      // a misused "fmt: off", "fmt: on" or "fmt: skip"
  Source = 2,           // a byte-range check on a text failed; always with a range
  Unsupported = 3,      // a valid template whose layout would outgrow the formatter's bound
  ProviderInvalid = 4,  // an embedded-format provider broke the protocol
  Invariant = 5,        // a self-check of the formatter; no range, no diagnostic
};

// The code of each kind, indexed by the kind's value. `Source` and `Invariant` share one.
inline constexpr std::array<std::string_view, 6> kFormatErrorCodes = {
    "nelvo.format.syntax",      "nelvo.format.suppression",       "nelvo.format.invariant",
    "nelvo.format.unsupported", "nelvo.format.provider-invalid", "nelvo.format.invariant",
};

constexpr std::string_view format_error_code(FormatErrorKind kind) {
  return kFormatErrorCodes[static_cast<std::size_t>(kind)];
}

struct FormatError {
  std::optional<ByteRange> range;  // into the text the failing check ran on
  std::string message;             // also the display text, with nothing added
  std::optional<template_grammar::ParseDiagnostic> diagnostic;
  FormatErrorKind kind = FormatErrorKind::Invariant;
  // An Unsupported refusal for the calling thread's stack, no verdict on the text: the same
  // text may format on a larger stack.
  bool for_stack = false;
};

template <class T>
using FormatResult = std::expected<T, FormatError>;

FormatError invariant_error(std::string message);
// A valid template the formatter will not lay out, with the range of what outgrows it; no diagnostic.
FormatError unsupported_error(std::string message, ByteRange range);
FormatError source_error(std::string message, ByteRange range);
FormatError suppression_error(std::string message, ByteRange range);
// A tree nested deeper than the calling thread's stack can lay out: refused at the start tag of
// `tag` (its name).
FormatError nesting_error(ByteRange start_tag, std::string_view tag);
// A Python expression or n-for clause the template parser accepted, nested deeper than what is left
// of the calling thread's stack lets the formatter read or lay it out. Placed by the caller (see
// `placed_at`), which knows where the expression stands.
FormatError python_nesting_error();
// A text whose parse or a pass over it found too little of the calling thread's stack left: the
// refusal's own words (they say "too deep for this thread's stack"); no range, no diagnostic.
FormatError stack_refusal_error(std::string message);
// The formatter's error for a failed parse of a page: a syntax error of its input, or a refusal
// for the stack.
FormatError parse_format_error(const template_grammar::ParseError& error);
// A failed parse of a text the parser read before, whole or as part of the page (a text the
// formatter wrote itself, a template value of an attribute): a refusal for the stack stands (the
// text may be read a little deeper than before), any other failure is the formatter's own fault,
// worded "{fault}: {parse error}".
FormatError reparse_error(const template_grammar::ParseError& error, std::string_view fault);
// The refusal of a formatter pass entered with too little of the calling thread's stack left.
FormatError pass_stack_refusal();
// A Python expression or n-for clause the template parser accepted, nested past the depth limit
// of the formatter's parse or layout, the same on every thread. Placed by the caller.
FormatError python_depth_limit_error();
// A Python expression or n-for clause the template parser accepted, whose layout would nest more
// brackets than Python reads (an n-for clause is laid out inside a bracket of its own). Placed by
// the caller.
FormatError python_brackets_error();
// `error`, at `range` when it is an unsupported refusal that has no range yet.
FormatError placed_at(FormatError error, ByteRange range);

}  // namespace template_formatter
