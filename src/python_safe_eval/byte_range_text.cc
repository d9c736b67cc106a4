/*
 * Copies a message from left to right, replacing each byte range it mentions with one relative to
 * a source text and quoting the bytes that range covers. At each position the loop tries to read a
 * whole mention; on failure it copies one byte and moves on, so a near miss such as "byte range
 * 5." passes through unchanged. On success it writes the shifted mention and jumps past the old
 * one.
 */
#include "python_safe_eval/byte_range_text.h"

#include <fmt/format.h>

#include <limits>
#include <optional>

#include "unicode/utf8.h"

namespace python_safe_eval {
namespace {

constexpr std::string_view kWords = "byte range ";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The run of ASCII digits at `at`, empty when there is none.
std::string_view digit_run(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return text.substr(at, end - at);
}

std::uint64_t read_number(std::string_view digits) {
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a digit 5
    // still fits and gives the 64-bit maximum, while a 6 returns 0.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

struct RangeMention {
  std::uint64_t start;
  std::uint64_t end;
  std::size_t length;  // of the whole mention in the message
};

// "byte range {digits}..{digits}" at `at`, if the message has it there.
std::optional<RangeMention> range_mention_at(std::string_view message, std::size_t at) {
  // substr shortens its result near the end, so a cut-off tail just compares unequal; it would
  // throw only for a start past the end, which the caller's loop rules out.
  if (message.substr(at, kWords.size()) != kWords) return std::nullopt;
  std::size_t i = at + kWords.size();
  const std::string_view first = digit_run(message, i);
  if (first.empty()) return std::nullopt;
  i += first.size();
  if (message.substr(i, 2) != "..") return std::nullopt;
  i += 2;
  const std::string_view second = digit_run(message, i);
  if (second.empty()) return std::nullopt;
  i += second.size();
  return RangeMention{read_number(first), read_number(second), i - at};
}

// Unsigned subtraction would wrap to a huge number when the value lies before the offset.
std::uint64_t minus_offset(std::uint64_t value, std::uint64_t offset) { return value > offset ? value - offset : 0; }

}  // namespace

std::string rebase_byte_ranges(std::string_view message, std::string_view source, std::uint64_t source_offset) {
  std::string out;
  out.reserve(message.size() + 16);
  std::size_t i = 0;
  while (i < message.size()) {
    const std::optional<RangeMention> mention = range_mention_at(message, i);
    if (!mention) {
      out += message[i++];
      continue;
    }
    const std::uint64_t start = minus_offset(mention->start, source_offset);
    const std::uint64_t end = minus_offset(mention->end, source_offset);
    fmt::format_to(std::back_inserter(out), "byte range {}..{}", start, end);
    // A range that would split a character shows no slice rather than broken text.
    if (start < end && end <= source.size() && unicode::is_char_boundary(source, start) &&
        unicode::is_char_boundary(source, end)) {
      fmt::format_to(std::back_inserter(out), ": '{}'", source.substr(start, end - start));
    }
    // Advances by the length read, not the length written: "byte range 12..15" takes 17 bytes even
    // when offset 10 turns it into "byte range 2..5".
    i += mention->length;
  }
  return out;
}

}  // namespace python_safe_eval
