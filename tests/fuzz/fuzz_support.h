// What every harness shares: the text a Python str hands the module, and a broken property as a
// finding.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "unicode/utf8.h"

namespace fuzz {

// The entry points only ever receive a str's UTF-8 form; other bytes are no input they can meet.
inline std::optional<std::string_view> python_text(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!unicode::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// Aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void broken(std::string_view property) {
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()), property.data());
  std::abort();
}

}  // namespace fuzz
