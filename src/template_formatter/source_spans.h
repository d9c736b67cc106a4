#pragma once
// Byte spans of a text as the formatter checks them: a span is well formed when its end is not
// below its start and both ends lie on character boundaries; only then may it be read.
#include <algorithm>
#include <string_view>

#include "template_formatter/byte_range.h"
#include "template_formatter/format_error.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace template_formatter {

inline constexpr std::string_view kSpanNotOnBoundaries = "formatter source span is not on UTF-8 boundaries";

inline bool is_well_formed_span(std::string_view text, ByteRange span) {
  return span.start <= span.end && unicode::is_char_boundary(text, span.start) &&
         unicode::is_char_boundary(text, span.end);
}

// The bytes of a well-formed span.
inline std::string_view span_text(std::string_view text, ByteRange span) {
  return text.substr(span.start, span.end - span.start);
}

// The bytes of `span`, or a `Source` error at it with `message`.
inline FormatResult<std::string_view> read_span(std::string_view text, ByteRange span,
                                                std::string_view message = kSpanNotOnBoundaries) {
  if (!is_well_formed_span(text, span)) return std::unexpected(source_error(std::string(message), span));
  return span_text(text, span);
}

// Only TAB, LF, FF, CR and SPACE (or nothing): the formatter's gaps and blank items.
inline bool is_blank_gap(std::string_view text) { return std::ranges::all_of(text, unicode::is_ascii_whitespace); }

}  // namespace template_formatter
