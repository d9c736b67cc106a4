#pragma once
// Unicode White_Space trimming, as the parser's rules about text values use it, and the blank
// texts of a template, which its rules about bodies pass over.
#include <cstddef>
#include <span>
#include <string_view>

#include "template_tree/syntax_tree.h"

namespace tag_vocabulary {

using template_tree::HtmlAttr;
using template_tree::TemplateElement;

// Bytes of white space at the start of `text`.
std::size_t leading_white_space(std::string_view text);
std::string_view trim_white_space(std::string_view text);
inline bool is_blank(std::string_view text) { return leading_white_space(text) == text.size(); }

// An attribute without a value or with one of white space only.
inline bool is_blank_value(const HtmlAttr& attr) { return !attr.inner_value || is_blank(attr.inner_value->content); }

// A text of white space only (an empty one too); never a node or an expression.
bool is_blank_text(const TemplateElement& element);
// Whether any of `elements` is more than a blank text.
bool has_content(std::span<const TemplateElement> elements);

}  // namespace tag_vocabulary
