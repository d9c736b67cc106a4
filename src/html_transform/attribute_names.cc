/*
 * Checks that attribute names can stand in a tag as they are and writes the accepted ones as text:
 * AttributeNames::check stops at the first bad name or wraps the caller's list unchanged, so
 * splice_text can join the names without escaping.
 */
#include "html_transform/attribute_names.h"

#include <fmt/format.h>

#include <algorithm>

#include "html_transform/ascii.h"
#include "unicode/debug_escape.h"

namespace html_transform {
namespace {

constexpr std::string_view kEndingBytes = "\"'<>/=";

// C0 and DEL are single bytes; C1 (U+0080 to U+009F) is 0xC2 followed by 0x80 to 0x9F.
bool is_control_at(std::string_view name, std::size_t at) {
  // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
  // this cast.
  const auto byte = static_cast<unsigned char>(name[at]);
  if (byte < 0x20 || byte == 0x7F) return true;
  // 0xC2 0x85 (U+0085) is refused, 0xC2 0xA0 (U+00A0) passes, and a 0xC2 at the very end has no
  // next byte to read.
  return byte == 0xC2 && at + 1 < name.size() && static_cast<unsigned char>(name[at + 1]) <= 0x9F;
}

}  // namespace

bool is_writable_attribute_name(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t at = 0; at < name.size(); ++at) {
    const bool ends_name = kEndingBytes.find(name[at]) != std::string_view::npos;
    if (is_html_whitespace(name[at]) || is_control_at(name, at) || ends_name) {
      return false;
    }
  }
  return true;
}

std::expected<AttributeNames, std::string> AttributeNames::check(std::string_view list_name,
                                                                 std::span<const std::string_view> names) {
  const auto refused = std::ranges::find_if_not(names, is_writable_attribute_name);
  // An empty list passes, as it has no name to refuse.
  if (refused == names.end()) return AttributeNames(names);
  return std::unexpected(fmt::format(
      "{} holds an attribute name that cannot be written into a tag: {} (a name must not be empty or hold "
      "whitespace, control characters, quotes, '<', '>', '/' or '=')",
      list_name, unicode::debug_quoted(*refused)));
}

std::string splice_text(const AttributeNames& names) {
  std::string text;
  for (std::string_view name : names.names()) {
    text += ' ';
    text += name;
    text += "=\"\"";
  }
  return text;
}

}  // namespace html_transform
