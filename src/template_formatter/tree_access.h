#pragma once
// How the formatter reads the parser's records: every token through these few functions, so a
// change in how records hold their text reaches one place.
#include <cstdint>
#include <string_view>
#include <variant>

#include "template_formatter/byte_range.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

inline std::string_view token_text(const template_tree::Token& token) { return token.content; }

// The token's span, shifted by `base_offset` (where the parsed text starts in the document).
inline ByteRange token_span(const template_tree::Token& token, std::uint64_t base_offset = 0) {
  return ByteRange{token.start_index() + base_offset, token.end_index() + base_offset};
}

// The span of the text in `token` without the blanks around it: where an interpolation's or an
// attribute's Python expression stands.
inline ByteRange trimmed_span(const template_tree::Token& token, std::uint64_t base_offset = 0) {
  constexpr std::string_view kBlanks = " \t\n\r\f";
  const std::string_view text = token_text(token);
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return token_span(token, base_offset);
  const std::uint64_t start = token.start_index() + base_offset;
  return ByteRange{start + first, start + text.find_last_not_of(kBlanks) + 1};
}

inline const template_tree::HtmlEndTag* end_tag_of(const template_tree::Node& node) {
  const auto* with_body = std::get_if<template_tree::Node::WithBody>(&node.variant());
  return with_body != nullptr ? &with_body->end_tag : nullptr;
}

// A body item's span: a text's or expression's token; an element from the start of its start
// tag to the end of its end tag, or of its start tag when it has no body.
inline ByteRange element_span(const template_tree::TemplateElement& element, std::uint64_t base_offset) {
  return std::visit(
      [&](const auto& item) {
        using Item = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Item, template_tree::Node>) {
          const ByteRange start = token_span(item.start_tag().token, base_offset);
          const auto* end_tag = end_tag_of(item);
          return ByteRange{start.start, end_tag != nullptr ? token_span(end_tag->token, base_offset).end : start.end};
        } else {
          return token_span(item.token, base_offset);
        }
      },
      element.payload);
}

}  // namespace template_formatter
