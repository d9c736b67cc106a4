#pragma once
// Runtime Fluent produced from an authored pattern, with a segment for every generated call or
// reference: where it came from in the authored source and where it landed in the text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace catalog_lowering {

// The kinds of segment; every segment's kind is one of these texts.
inline constexpr std::string_view kScalarSegment = "scalar";
inline constexpr std::string_view kSlotSegment = "slot";
inline constexpr std::string_view kNumberSegment = "number";
inline constexpr std::string_view kDatetimeSegment = "datetime";
inline constexpr std::string_view kPublicReferenceSegment = "public-reference";
inline constexpr std::string_view kPrivateTermSegment = "private-term";
inline constexpr std::string_view kPluralSelectorSegment = "plural-selector";
inline constexpr std::string_view kOrdinalSelectorSegment = "ordinal-selector";

struct AuthoredSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const AuthoredSpan&, const AuthoredSpan&) = default;
};

struct LoweredSegment {
  std::optional<std::string> detail;
  std::string_view kind;  // one of the constants above
  std::uint64_t authored_start = 0;
  std::uint64_t authored_end = 0;
  std::uint64_t generated_start = 0;  // relative to the start of the fragment's text
  std::uint64_t generated_end = 0;
  friend bool operator==(const LoweredSegment&, const LoweredSegment&) = default;
};

struct LoweredFragment {
  std::string text;
  std::vector<LoweredSegment> segments;
  friend bool operator==(const LoweredFragment&, const LoweredFragment&) = default;
};

// A segment covering the text appended to the fragment since `start`.
void close_lowered_segment(LoweredFragment& fragment, std::uint64_t start, std::string_view kind,
                           std::optional<std::string> detail, AuthoredSpan authored);

// Appends `text` and a segment covering exactly it.
void push_lowered_segment(LoweredFragment& fragment, std::string_view text, std::string_view kind,
                          std::optional<std::string> detail, AuthoredSpan authored);

// Appends `other`'s text, and its segments moved by the length of the text before it.
void append_lowered_fragment(LoweredFragment& fragment, LoweredFragment other);

}  // namespace catalog_lowering
