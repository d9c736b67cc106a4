/*
 * Builds the formatter's refusals, so that kind, range and stack flag are set together here. A
 * failed parse arrives as a variant and is split in two: a refusal for the stack keeps its own
 * message, while any other failure becomes a syntax error with its diagnostic or, for a text read
 * before, an invariant error. An unsupported refusal made without a range can get one from
 * `placed_at` as it passes back to code that knows the position.
 */
#include "template_formatter/format_error.h"

#include <fmt/format.h>

#include <utility>

#include "stack_guard/stack_guard.h"

namespace template_formatter {

FormatError invariant_error(std::string message) {
  return FormatError{.message = std::move(message), .kind = FormatErrorKind::Invariant};
}

FormatError unsupported_error(std::string message, ByteRange range) {
  return FormatError{.range = range, .message = std::move(message), .kind = FormatErrorKind::Unsupported};
}

FormatError source_error(std::string message, ByteRange range) {
  return FormatError{.range = range, .message = std::move(message), .kind = FormatErrorKind::Source};
}

FormatError suppression_error(std::string message, ByteRange range) {
  return FormatError{.range = range, .message = std::move(message), .kind = FormatErrorKind::Suppression};
}

FormatError nesting_error(ByteRange start_tag, std::string_view tag) {
  return FormatError{.range = start_tag,
                     .message = fmt::format("Tags are nested {} at '<{}>'.", stack_guard::kTooDeepForStack, tag),
                     .kind = FormatErrorKind::Unsupported,
                     .for_stack = true};
}

FormatError python_nesting_error() {
  return FormatError{.message = fmt::format("Python expression is {} to be formatted.", stack_guard::kTooDeepForStack),
                     .kind = FormatErrorKind::Unsupported,
                     .for_stack = true};
}

FormatError stack_refusal_error(std::string message) {
  return FormatError{.message = std::move(message), .kind = FormatErrorKind::Unsupported, .for_stack = true};
}

FormatError parse_format_error(const template_grammar::ParseError& error) {
  // Tested before a diagnostic is made: otherwise a short stack would be reported as a syntax
  // error in the page.
  if (const auto* refusal = std::get_if<template_grammar::StackRefusal>(&error)) {
    return stack_refusal_error(refusal->message);
  }
  template_grammar::ParseDiagnostic diagnostic = template_grammar::to_parse_diagnostic(error);
  FormatError result;
  // A range needs both ends. With either missing the error has none, and the diagnostic still
  // carries whatever was known.
  if (diagnostic.start_index && diagnostic.end_index) {
    result.range = ByteRange{*diagnostic.start_index, *diagnostic.end_index};
  }
  // Copied, not moved: the whole diagnostic, its message included, is stored on the next line.
  result.message = diagnostic.message;
  result.diagnostic = std::move(diagnostic);
  result.kind = FormatErrorKind::Syntax;
  return result;
}

FormatError reparse_error(const template_grammar::ParseError& error, std::string_view fault) {
  if (const auto* refusal = std::get_if<template_grammar::StackRefusal>(&error)) {
    return stack_refusal_error(refusal->message);
  }
  return invariant_error(fmt::format("{}: {}", fault, template_grammar::fmt_parse_error(error)));
}

namespace {

// Made where the stack is short: a literal, copied without formatting.
constexpr std::string_view kPassTooDeep = "Template is too deep for this thread's stack to be formatted.";
// Ties the literal to the shared phrase, so that rewording one without the other stops the build.
static_assert(kPassTooDeep.find(stack_guard::kTooDeepForStack) != std::string_view::npos);

}  // namespace

FormatError pass_stack_refusal() { return stack_refusal_error(std::string(kPassTooDeep)); }

FormatError python_depth_limit_error() {
  return FormatError{.message = "Python expression is nested too deeply to be formatted.",
                     .kind = FormatErrorKind::Unsupported};
}

FormatError python_brackets_error() {
  return FormatError{.message = "Python expression is nested too deeply to be formatted: too many nested parentheses.",
                     .kind = FormatErrorKind::Unsupported};
}

FormatError placed_at(FormatError error, ByteRange range) {
  // The first range given stays, so an outer caller cannot replace a closer one. Other kinds pass
  // through unchanged, which keeps invariant errors without a range.
  if (error.kind == FormatErrorKind::Unsupported && !error.range) error.range = range;
  return error;
}

}  // namespace template_formatter
