/*
 * Measures white space from either end of a text by decoding one character at a time, and builds
 * the tests for blank elements on that.
 */
#include "tag_vocabulary/white_space.h"

#include <algorithm>

#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace tag_vocabulary {

using template_tree::Text;

std::size_t leading_white_space(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const unicode::DecodedChar c = unicode::decode_at(text, at);
    if (!unicode::is_white_space(c.code_point)) break;
    at += c.length;
  }
  return at;
}

std::string_view trim_white_space(std::string_view text) {
  // Going first, this leaves an all-blank text empty, so the backward loop below never runs.
  text.remove_prefix(leading_white_space(text));
  std::size_t end = text.size();
  while (end > 0) {
    const unicode::DecodedChar c = unicode::decode_before(text, end);
    if (!unicode::is_white_space(c.code_point)) break;
    end -= c.length;
  }
  return text.substr(0, end);
}

// An expression or node makes `get_if` return null and so counts as not blank.
bool is_blank_text(const TemplateElement& element) {
  const auto* text = std::get_if<Text>(&element.payload);
  return text != nullptr && is_blank(text->token.content);
}

bool has_content(std::span<const TemplateElement> elements) {
  // `all_of` holds for an empty span, so no elements means no content.
  return !std::ranges::all_of(elements, is_blank_text);
}

}  // namespace tag_vocabulary
