/*
 * Turns one formatted sample into the layout that typed input is checked against: the order of the
 * fields, the text between them, whether the month is written in digits and how hours are
 * numbered. inspect_temporal_profile collects a span for each editable part, sorts the spans by
 * position and then walks the text once, cutting separators out of the gaps. Samples with
 * unsupported, overlapping or directly adjoining fields are refused.
 */
#include <fmt/format.h>
#include <unicode/udat.h>

#include <algorithm>
#include <tuple>

#include "i18n_common/direction_marks.h"
#include "temporal_input/part_kinds.h"
#include "temporal_input/temporal_input.h"
#include "unicode/debug_escape.h"

namespace temporal_input {
namespace {

using i18n_common::make_diagnostic;

// A half-open byte range in the sample text, with the field it shows.
struct FieldSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  TemporalField field = TemporalField::year;
};

I18nDiagnostic unsupported(std::string message) {
  return make_diagnostic("I18N_TEMPORAL_INPUT_UNSUPPORTED", std::move(message));
}

}  // namespace

// Digits are strings because one may take several bytes, so the text is eaten one whole digit at a
// time. Empty text counts as all digits.
bool all_locale_digits(std::string_view text, const LocaleDigits& digits) {
  while (!text.empty()) {
    const auto digit = std::find_if(digits.begin(), digits.end(),
                                    [&](const std::string& candidate) { return text.starts_with(candidate); });
    // An empty digit string is a prefix of every text and would remove nothing, so meeting one
    // returns false instead of looping forever.
    if (digit == digits.end() || digit->empty()) return false;
    text.remove_prefix(digit->size());
  }
  return true;
}

bool TemporalInputLayout::has(TemporalField field) const {
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

std::expected<TemporalInputLayout, I18nDiagnostic> inspect_temporal_profile(const FormattedParts& sample,
                                                                            const LocaleDigits& digits,
                                                                            std::string_view profile_name) {
  const std::string quoted_name = unicode::debug_quoted(profile_name);
  std::vector<FieldSpan> spans;
  HourNumbering hour_numbering = HourNumbering::usual;
  for (const FormattedPart& part : sample.parts) {
    // The hour's numbering is taken from the raw ICU field, since the span below keeps only the
    // TemporalField. ICU's HOUR0 runs from 0 to 11 and HOUR_OF_DAY1 from 1 to 24; other hour
    // fields stay usual.
    if (part.field == UDAT_HOUR0_FIELD) hour_numbering = HourNumbering::from_zero;
    if (part.field == UDAT_HOUR_OF_DAY1_FIELD) hour_numbering = HourNumbering::to_twenty_four;
    const PartKind kind = part_kind(part.field);
    // Eras and literals get no span, so their text ends up in the separator around them.
    if (kind.role == PartRole::era || kind.role == PartRole::literal) continue;
    if (kind.role == PartRole::unsupported) {
      return std::unexpected(unsupported(fmt::format("temporal profile {} needs the unsupported field {}", quoted_name,
                                                     unicode::debug_quoted(kind.value))));
    }
    spans.push_back({part.start, part.end, kind.field});
  }
  if (spans.empty()) {
    return std::unexpected(unsupported(fmt::format("temporal profile {} resolved no editable fields", quoted_name)));
  }
  // The walk below needs the spans in text order, whatever order the parts came in.
  std::stable_sort(spans.begin(), spans.end(), [](const FieldSpan& a, const FieldSpan& b) {
    return std::tie(a.start, a.end) < std::tie(b.start, b.end);
  });

  const std::string_view text = sample.text;
  TemporalInputLayout layout;
  layout.hour_numbering = hour_numbering;
  std::size_t previous = 0;
  for (const FieldSpan& span : spans) {
    // previous is the end of the last span. Checking against it first keeps the subtraction below
    // from wrapping and every substr inside the text.
    if (span.start < previous || span.start >= span.end || span.end > text.size()) {
      return std::unexpected(
          make_diagnostic("I18N_TEMPORAL_INPUT_DATA",
                          fmt::format("temporal profile {} returned overlapping or invalid parts", quoted_name)));
    }
    // Each field is preceded by its separator and one more follows the last, so n fields give n +
    // 1 separators. "11/23/1987" has spans 0-2, 3-5 and 6-10 and gives "", "/", "/", "".
    layout.separators.push_back(i18n_common::strip_direction_marks(text.substr(previous, span.start - previous)));
    layout.fields.push_back(span.field);
    if (span.field == TemporalField::month) {
      layout.month_is_numeric = all_locale_digits(text.substr(span.start, span.end - span.start), digits);
    }
    previous = span.end;
  }
  layout.separators.push_back(i18n_common::strip_direction_marks(text.substr(previous)));
  // Only the separators between fields must be visible; the first and last may be empty. Direction
  // marks are already gone, so a gap made of nothing else counts as empty.
  for (std::size_t inner = 1; inner + 1 < layout.separators.size(); ++inner) {
    if (layout.separators[inner].empty()) {
      return std::unexpected(
          unsupported(fmt::format("temporal profile {} has no visible separator between fields", quoted_name)));
    }
  }
  return layout;
}

// Order and extra fields don't matter. The first absent field ends the check, and the message
// doesn't say which one it was.
std::expected<void, I18nDiagnostic> check_required_temporal_fields(std::span<const TemporalField> fields,
                                                                   std::span<const TemporalField> required,
                                                                   std::string_view profile_name) {
  for (const TemporalField field : required) {
    if (std::find(fields.begin(), fields.end(), field) != fields.end()) continue;
    return std::unexpected(unsupported(
        fmt::format("temporal profile {} did not resolve the required fields", unicode::debug_quoted(profile_name))));
  }
  return {};
}

}  // namespace temporal_input
