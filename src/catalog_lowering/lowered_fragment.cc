#include "catalog_lowering/lowered_fragment.h"

#include <utility>

namespace catalog_lowering {

void push_lowered_segment(LoweredFragment& fragment, std::string_view text, std::string_view kind,
                          std::optional<std::string> detail, AuthoredSpan authored) {
  const std::uint64_t start = fragment.text.size();
  fragment.text.append(text);
  fragment.segments.push_back(
      {std::move(detail), kind, authored.start, authored.end, start, static_cast<std::uint64_t>(fragment.text.size())});
}

void append_lowered_fragment(LoweredFragment& fragment, LoweredFragment other) {
  const std::uint64_t shift = fragment.text.size();
  fragment.text.append(other.text);
  for (LoweredSegment& segment : other.segments) {
    segment.generated_start += shift;
    segment.generated_end += shift;
    fragment.segments.push_back(std::move(segment));
  }
}

}  // namespace catalog_lowering
