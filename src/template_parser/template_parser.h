#pragma once
// The template parser's entry: template source to a checked syntax tree, or the first error.
#include <optional>
#include <string_view>

#include "python_syntax/host_python.h"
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
// `host` is the Python that will compile the template's Python expressions and loop clauses:
// what it cannot compile is refused where it is written (by default, Python's own digit limit
// and our own Unicode tables).
ParseResult<Template> parse_template_source(std::string_view source, std::optional<TemplateLanguage> language,
                                            const TagRulesMap* user_rules,
                                            const python_syntax::HostPython& host = python_syntax::HostPython{});

// Tags may be open inside one another at most this deep; deeper nesting is refused, as the
// HTML parsers of browsers cap the depth of a tree at 512 too.
inline constexpr std::size_t kMaxOpenTags = 512;

}  // namespace template_parser
