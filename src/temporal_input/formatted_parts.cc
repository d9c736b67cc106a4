/*
 * Formats a moment with an ICU formatter and pairs the UTF-8 text with the range of each field ICU
 * reports in it. find_part_text runs on top of format_to_parts: it formats once, then cuts the
 * text of one wanted field out of the result.
 */
#include <unicode/fpositer.h>

#include "i18n_common/direction_marks.h"
#include "icu_locale/icu_setup.h"
#include "temporal_input/part_kinds.h"
#include "temporal_input/temporal_input.h"

namespace temporal_input {

std::expected<FormattedParts, I18nDiagnostic> format_to_parts(const icu::DateFormat& formatter, UDate moment) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  icu::FieldPositionIterator positions;
  formatter.format(moment, text, &positions, status);
  if (icu_locale::failed(status)) {
    return std::unexpected(i18n_common::make_diagnostic("I18N_TEMPORAL_INPUT_DATA", "could not inspect temporal parts"));
  }
  FormattedParts formatted{icu_locale::to_utf8(text), {}};
  // ICU counts UTF-16 units, while parts must index the UTF-8 text, so both ends are converted
  // against the original UnicodeString.
  icu::FieldPosition position;
  while (positions.next(position)) {
    formatted.parts.push_back({position.getField(), icu_locale::utf8_offset(text, position.getBeginIndex()),
                               icu_locale::utf8_offset(text, position.getEndIndex())});
  }
  return formatted;
}

// The first matching part wins. A formatting failure is an error, but a formatter that doesn't
// show the field gives a successful empty optional, so callers must test both levels.
std::expected<std::optional<std::string>, I18nDiagnostic> find_part_text(const icu::DateFormat& formatter, UDate moment,
                                                                         TemporalField field) {
  const auto formatted = format_to_parts(formatter, moment);
  if (!formatted) return std::unexpected(formatted.error());
  for (const FormattedPart& part : formatted->parts) {
    const PartKind kind = part_kind(part.field);
    if (kind.role != PartRole::field || kind.field != field) continue;
    // A reversed range would wrap the length passed to substr, so a bad range ends the search with
    // no value.
    if (part.start > part.end || part.end > formatted->text.size()) break;
    return i18n_common::strip_direction_marks(
        std::string_view(formatted->text).substr(part.start, part.end - part.start));
  }
  return std::optional<std::string>();
}

}  // namespace temporal_input
