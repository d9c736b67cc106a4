/*
 * Edits move through add_edit, sort_edits and apply_edits, which share one list of byte ranges
 * counted in the same unchanged text. add_edit filters each edit as it arrives, sort_edits puts
 * the list in the order the copy needs, and apply_edits validates it again before building a new
 * string. Protected ranges are consulted both when an edit is added and when the list is
 * validated, so an edit pushed into the list by other means is still refused if it touches one.
 */
#include "template_formatter/source_edits.h"

#include <algorithm>
#include <ranges>

#include "template_formatter/source_spans.h"
#include "unicode/utf8.h"

namespace template_formatter {

// With a range 10..20, the span 5..10 and the span 20..25 do not touch it, but an insertion at 10
// does. An insertion at 20 touches it only when `open_end` is false.
bool touches(ByteRange span, const ProtectedRange& range) {
  if (span.start < span.end) return span.start < range.end && range.start < span.end;
  const std::uint64_t at = span.start;
  return range.start <= at && (at < range.end || (at == range.end && !range.open_end));
}

bool touches_any(ByteRange span, std::span<const ProtectedRange> ranges) {
  return std::ranges::any_of(ranges, [&](const ProtectedRange& range) { return touches(span, range); });
}

FormatResult<void> add_edit(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                            std::vector<SourceEdit>& edits, std::uint64_t start, std::uint64_t end,
                            std::string_view replacement) {
  const ByteRange span{start, end};
  // The span is read first, so a bad span is an error even where the edit would have been dropped.
  // Both drops below return success, and the caller cannot tell them from an added edit.
  const auto current = read_span(text, span);
  if (!current) return std::unexpected(current.error());
  if (*current == replacement) return {};
  if (touches_any(span, protected_ranges)) return {};
  edits.push_back(SourceEdit{std::string(replacement), start, end});
  return {};
}

void sort_edits(std::vector<SourceEdit>& edits) {
  // An insertion at 5 (5..5) sorts before a replacement 5..9. The other order would fail
  // validation, as 5 lies before the previous end 9.
  std::ranges::stable_sort(edits, {}, [](const SourceEdit& edit) { return std::pair(edit.start, edit.end); });
}

FormatResult<void> validate_edits(std::string_view text, std::span<const SourceEdit> sorted_edits,
                                  std::span<const ProtectedRange> protected_ranges) {
  std::uint64_t previous_end = 0;
  for (const SourceEdit& edit : sorted_edits) {
    const ByteRange span{edit.start, edit.end};
    if (!is_well_formed_span(text, span)) {
      return std::unexpected(source_error(std::string(kSpanNotOnBoundaries), span));
    }
    // Edits 3..7 and 7..9 pass, while 3..7 and 6..9 fail. An unsorted list is reported as
    // overlapping too.
    if (edit.start < previous_end) return std::unexpected(invariant_error("formatter produced overlapping source edits"));
    if (touches_any(span, protected_ranges)) {
      return std::unexpected(invariant_error("formatter edit intersects a protected suppression range"));
    }
    previous_end = edit.end;
  }
  return {};
}

FormatResult<std::string> apply_edits(std::string_view text, std::span<const SourceEdit> sorted_edits,
                                      std::span<const ProtectedRange> protected_ranges) {
  if (auto valid = validate_edits(text, sorted_edits, protected_ranges); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  // Only growth is counted, which makes this an upper bound: for 100 bytes, one edit turning 4
  // bytes into 10 and another turning 10 into 2 reserve 106, and the result has 98.
  std::size_t capacity = text.size();
  for (const SourceEdit& edit : sorted_edits) {
    const std::uint64_t replaced = edit.end - edit.start;
    if (edit.replacement.size() > replaced) capacity += edit.replacement.size() - replaced;
  }
  std::string out;
  out.reserve(capacity);
  std::uint64_t cursor = 0;
  for (const SourceEdit& edit : sorted_edits) {
    if (edit.start < cursor || !unicode::is_char_boundary(text, cursor) ||
        !unicode::is_char_boundary(text, edit.start)) {
      return std::unexpected(source_error("formatter edit does not fall on UTF-8 source boundaries",
                                          ByteRange{edit.start, edit.end}));
    }
    out.append(text.substr(cursor, edit.start - cursor));
    out.append(edit.replacement);
    cursor = edit.end;
  }
  if (!unicode::is_char_boundary(text, cursor)) {
    return std::unexpected(
        source_error("formatter edit cursor does not fall on a UTF-8 source boundary", ByteRange{cursor, cursor}));
  }
  out.append(text.substr(cursor));
  return out;
}

std::vector<ProtectedRange> merge_protected_ranges(std::vector<ProtectedRange> ranges) {
  std::ranges::stable_sort(ranges, {}, [](const ProtectedRange& range) { return std::pair(range.start, range.end); });
  std::vector<ProtectedRange> merged;
  for (const ProtectedRange& range : ranges) {
    // Ranges are sorted by start, so only the last merged one can reach the next: 10..20, 15..18
    // and 20..30 become 10..30.
    if (merged.empty() || range.start > merged.back().end) {
      merged.push_back(range);
      continue;
    }
    ProtectedRange& last = merged.back();
    if (range.end > last.end) {
      // The range that reaches farther brings its own `open_end`, since the flag describes the end
      // it belongs to.
      last.end = range.end;
      last.open_end = range.open_end;
    } else if (range.end == last.end) {
      last.open_end = last.open_end && range.open_end;
    }
  }
  return merged;
}

FormatResult<std::vector<std::string>> protected_bytes(std::span<const ProtectedRange> ranges, std::string_view text) {
  std::vector<std::string> bytes;
  bytes.reserve(ranges.size());
  for (const ProtectedRange& range : ranges) {
    const auto read = read_span(text, ByteRange{range.start, range.end}, "protected formatter range is not valid UTF-8 source");
    if (!read) return std::unexpected(read.error());
    bytes.emplace_back(*read);
  }
  return bytes;
}

}  // namespace template_formatter
