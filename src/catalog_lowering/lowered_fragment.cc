/*
 * Grows a fragment's text and its segment list together, so that segments keep byte offsets into
 * the text they travel with. Text goes in first, then the segment is closed at the new end.
 */
#include "catalog_lowering/lowered_fragment.h"

#include <utility>

namespace catalog_lowering {

void close_lowered_segment(LoweredFragment& fragment, std::uint64_t start, std::string_view kind,
                           std::optional<std::string> detail, AuthoredSpan authored) {
  fragment.segments.push_back(
      {std::move(detail), kind, authored.start, authored.end, start, static_cast<std::uint64_t>(fragment.text.size())});
}

void push_lowered_segment(LoweredFragment& fragment, std::string_view text, std::string_view kind,
                          std::optional<std::string> detail, AuthoredSpan authored) {
  const std::uint64_t start = fragment.text.size();
  fragment.text.append(text);
  close_lowered_segment(fragment, start, kind, std::move(detail), authored);
}

void append_lowered_fragment(LoweredFragment& fragment, LoweredFragment other) {
  // Measured before the append: with 10 bytes already in place, a segment at 2 to 13 lands at 12
  // to 23.
  const std::uint64_t shift = fragment.text.size();
  fragment.text.append(other.text);
  for (LoweredSegment& segment : other.segments) {
    segment.generated_start += shift;
    segment.generated_end += shift;
    fragment.segments.push_back(std::move(segment));
  }
}

}  // namespace catalog_lowering
