#pragma once
// The template parser's entry: template source to a checked syntax tree, or the first error.
#include <optional>
#include <string_view>

#include "tag_vocabulary/tag_rules.h"
#include "template_language/template_language.h"
#include "template_parser/parse_result.h"
#include "template_tree/syntax_tree.h"

namespace template_parser {

using tag_vocabulary::TagRulesMap;
using template_language::TemplateLanguage;
using template_tree::Template;

// `source` is UTF-8 and borrowed for the call; every position in the result and in an error is
// a byte offset into it. No language means Python; no rules means only the built-in ones.
ParseResult<Template> parse_template_source(std::string_view source, std::optional<TemplateLanguage> language,
                                            const TagRulesMap* user_rules);

// Tags may be open inside one another at most this deep; deeper nesting is refused, as the
// HTML parsers of browsers cap the depth of a tree at 512 too.
inline constexpr std::size_t kMaxOpenTags = 512;

}  // namespace template_parser
