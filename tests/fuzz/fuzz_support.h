// What every harness shares: the text a Python str hands the module, and a broken property as a
// finding.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "unicode/utf8.h"

namespace fuzz {

// The entry points only ever receive a str's UTF-8 form; other bytes are no input they can meet.
inline std::optional<std::string_view> python_text(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!unicode::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The locale of an i18n input: one of `known` chosen by `selector`, or, when its high bit is set,
// the first line of `text`, which is then taken off it.
inline std::string_view pick_locale(std::uint8_t selector, std::span<const std::string_view> known,
                                    std::string_view& text) {
  if ((selector & 0x80) == 0) return known[(selector & 0x7f) % known.size()];
  const auto end = std::min(text.find('\n'), text.size());
  const std::string_view locale = text.substr(0, end);
  text.remove_prefix(std::min(end + 1, text.size()));
  return locale;
}

// Aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] inline void broken(std::string_view property) {
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()), property.data());
  std::abort();
}

}  // namespace fuzz
