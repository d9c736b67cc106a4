/*
 * Builds errors of three kinds, moving the message in; source and suppression errors carry the
 * byte range they are given, while an invariant error leaves the range at its default.
 */
#include "nelvo_template_formatter/format_error.h"

#include <utility>

namespace nelvo_template_formatter {

FormatError invariant_error(std::string message) {
  return FormatError{.message = std::move(message), .kind = FormatErrorKind::Invariant};
}

FormatError source_error(std::string message, ByteRange range) {
  return FormatError{.range = range, .message = std::move(message), .kind = FormatErrorKind::Source};
}

FormatError suppression_error(std::string message, ByteRange range) {
  return FormatError{.range = range, .message = std::move(message), .kind = FormatErrorKind::Suppression};
}

}  // namespace nelvo_template_formatter
