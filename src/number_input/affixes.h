#pragma once
// Inside the library only: the affix test that signs and percent patterns share.
#include <optional>
#include <string_view>

namespace number_input {

// The text between `prefix` and `suffix` when it stands between them (byte comparison); an
// empty affix matches trivially on its side.
inline std::optional<std::string_view> between_affixes(std::string_view text, std::string_view prefix,
                                                       std::string_view suffix) {
  if (text.size() < prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix)) {
    return std::nullopt;
  }
  return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

}  // namespace number_input
