#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace python_safe_eval {

// Rewrites every "byte range {a}..{b}" of `message` into the coordinates of `source`, which
// starts `source_offset` bytes into the parsed text: both numbers lose the offset (never below
// 0), and when the range is a non-empty slice of `source` on character boundaries the slice
// follows as ": '{text}'". A number too large for 64 bits counts as 0.
std::string rebase_byte_ranges(std::string_view message, std::string_view source, std::uint64_t source_offset);

}  // namespace python_safe_eval
