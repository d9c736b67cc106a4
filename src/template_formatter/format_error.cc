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
                     .kind = FormatErrorKind::Unsupported};
}

FormatError python_nesting_error() {
  return FormatError{.message = fmt::format("Python expression is {} to be formatted.", stack_guard::kTooDeepForStack),
                     .kind = FormatErrorKind::Unsupported};
}

FormatError python_brackets_error() {
  return FormatError{.message = "Python expression is nested too deeply to be formatted: too many nested parentheses.",
                     .kind = FormatErrorKind::Unsupported};
}

FormatError placed_at(FormatError error, ByteRange range) {
  if (error.kind == FormatErrorKind::Unsupported && !error.range) error.range = range;
  return error;
}

}  // namespace template_formatter
