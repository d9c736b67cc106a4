#pragma once
#include <cstdint>

namespace python_syntax {

// A span of UTF-8 bytes in the parsed text: `start` inclusive, `end` exclusive.
struct ByteRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

}  // namespace python_syntax
