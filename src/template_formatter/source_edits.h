#pragma once
// The formatter never reprints a template from its tree: each pass changes the text by byte-range
// replacements applied in one left-to-right copy. Protected ranges mark bytes it must leave alone
// (regions switched off by a suppression directive); an edit touching one is dropped.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "template_formatter/byte_range.h"
#include "template_formatter/format_error.h"

namespace template_formatter {

// Replaces the bytes start..end; `start == end` inserts.
struct SourceEdit {
  std::string replacement;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const SourceEdit&, const SourceEdit&) = default;
};

struct ProtectedRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool open_end = false;  // an insertion exactly at `end` is outside the range
  friend bool operator==(const ProtectedRange&, const ProtectedRange&) = default;
};

// A non-empty span touches a range it overlaps; an empty span (an insertion point) touches a
// range from its start up to its end, the end itself only when the range is not open there.
bool touches(ByteRange span, const ProtectedRange& range);
bool touches_any(ByteRange span, std::span<const ProtectedRange> ranges);

// Appends the edit unless it restates the text or touches a protected range; in that order,
// after the span is checked against the text.
FormatResult<void> add_edit(std::string_view text, std::span<const ProtectedRange> protected_ranges,
                            std::vector<SourceEdit>& edits, std::uint64_t start, std::uint64_t end,
                            std::string_view replacement);

// By start, then end; edits with the same span keep the order they were added in.
void sort_edits(std::vector<SourceEdit>& edits);

// A sorted list is valid when its spans are well formed, do not overlap (edits that only meet
// and several insertions at one offset do not) and touch no protected range.
FormatResult<void> validate_edits(std::string_view text, std::span<const SourceEdit> sorted_edits,
                                  std::span<const ProtectedRange> protected_ranges);

FormatResult<std::string> apply_edits(std::string_view text, std::span<const SourceEdit> sorted_edits,
                                      std::span<const ProtectedRange> protected_ranges);

// Sorted by start, then end; ranges that overlap or meet become one. On equal ends the merged
// range is open only when both are.
std::vector<ProtectedRange> merge_protected_ranges(std::vector<ProtectedRange> ranges);

// The bytes of every range, in list order, for the verification to compare.
FormatResult<std::vector<std::string>> protected_bytes(std::span<const ProtectedRange> ranges, std::string_view text);

}  // namespace template_formatter
