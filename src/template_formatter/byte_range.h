#pragma once
#include <cstdint>

namespace template_formatter {

// A span of UTF-8 bytes: `start` inclusive, `end` exclusive.
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

}  // namespace template_formatter
