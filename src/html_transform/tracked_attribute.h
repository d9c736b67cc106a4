#pragma once
#include <optional>
#include <string_view>

namespace html_transform {

// The raw value (between the quotes, references not decoded) of the attribute `name` in the
// written content of a tag (its name, then its attributes), read under XML rules: an attribute
// is `name = "value"` or `name = 'value'`. Attributes that do not read that way are passed
// over; when the first attribute called `name` is one of them, every later one repeats its
// name, so nothing is found. `Unit` is a byte of UTF-8 or a UTF-16 or UTF-32 code unit.
template <class Unit>
std::optional<std::basic_string_view<Unit>> tracked_attribute_value(std::basic_string_view<Unit> tag_content,
                                                                    std::basic_string_view<Unit> name);

inline std::optional<std::string_view> tracked_attribute_value(std::string_view tag_content, std::string_view name) {
  return tracked_attribute_value<char>(tag_content, name);
}

}  // namespace html_transform
