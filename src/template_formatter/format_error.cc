#include "template_formatter/format_error.h"

#include <fmt/format.h>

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

FormatError nesting_error(ByteRange start_tag, std::string_view tag, std::size_t open) {
  return FormatError{.range = start_tag,
                     .message = fmt::format("Tags are nested too deeply: more than {} are open at '<{}>'.", open, tag),
                     .kind = FormatErrorKind::Unsupported};
}

}  // namespace template_formatter
