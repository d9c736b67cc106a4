#include "template_formatter/format_error.h"

#include <utility>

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

}  // namespace template_formatter
