/*
 * Turns single match nodes of the grammar into syntax-tree records: comments, text, expressions,
 * start tags and end tags. The converters for composite nodes first cut a token for the whole
 * node, then separate template comments from significant children, check the shape of the latter
 * and cut further tokens from them. A start tag goes on through attribute conversion and binding
 * resolution, and the variables and slots found there travel beside the tag. The token maker
 * inside the shared Conversion keeps a moving cursor, which is why it is passed by mutable
 * reference. A failed step returns its error at once and drops the partial record.
 */
#include "template_parser/element_converters.h"

#include <fmt/format.h>

#include "template_parser/attribute_conversion.h"
#include "template_parser/expression_analysis.h"
#include "template_parser/tag_bindings.h"

namespace template_parser {

using template_grammar::expect_first_child;
using template_grammar::expect_one_of_rules;
using template_grammar::expect_rule;
using template_grammar::rule_debug_name;

namespace {

constexpr Rule kTagNameRules[] = {
    Rule::html_tag_name,          Rule::html_raw_tag_name,      Rule::html_script_tag_name,
    Rule::html_style_tag_name,    Rule::html_textarea_tag_name, Rule::html_title_tag_name};

// Appends the template comments inside a spacing node, searching nested spacing nodes too.
ParseResult<void> collect_spacing_comments(const GrammarNode& spacing, Conversion& conversion,
                                           std::vector<Comment>& comments) {
  for (GrammarNode child : spacing.children()) {
    if (child.rule() == Rule::template_comment) {
      auto comment = comment_from_element(child, conversion);
      if (!comment) return std::unexpected(std::move(comment.error()));
      comments.push_back(std::move(*comment));
    } else if (child.rule() == Rule::spacing) {
      if (auto r = collect_spacing_comments(child, conversion, comments); !r) return r;
    }
  }
  return {};
}

// The token narrowed by the two delimiter bytes at each end ("{#"/"#}", "<!--" handled apart).
Token inner_of_template_comment(const Token& token) {
  // For a 7-byte comment at offsets 10 to 17, the slice starts at 2 and is 3 bytes long, and the
  // span becomes 12 to 15. The line stays the same because the opening delimiter holds no line
  // break. The text must have at least 4 bytes, since the unsigned subtraction would wrap below
  // that.
  const LineCol at = token.line_col();
  return Token(token.content.slice(2, token.content.size() - 4), token.start_index() + 2, token.end_index() - 2,
               {at.line, at.column + 2});
}

// The match is exact and case-sensitive, and only an ordinary tag name can match; names under the
// script, style and other special rules pass.
bool is_named_raw(const GrammarNode& name) { return name.rule() == Rule::html_tag_name && name.text() == "n-raw"; }

}  // namespace

ParseError reserved_raw_name_error(const GrammarNode& name, const Conversion& conversion) {
  return conversion.error_at(
      name, fmt::format("Tag name '{}' is reserved and cannot be used as a regular HTML tag. Use the special syntax "
                        "instead.",
                        name.text()));
}

ParseResult<bool> take_comments(const GrammarNode& child, Conversion& conversion, std::vector<Comment>& comments) {
  // Spacing counts as taken even when it holds no comment, so true means that the caller has
  // nothing left to do with the child, not that a comment was added.
  if (child.rule() == Rule::spacing || child.rule() == Rule::spacing_with_whitespace) {
    if (auto r = collect_spacing_comments(child, conversion, comments); !r) return std::unexpected(std::move(r.error()));
    return true;
  }
  if (is_significant(child)) return false;
  // What is neither spacing nor significant is a wrapper whose first child is the comment node;
  // this relies on that child being there.
  auto comment = comment_from_element(child.children().front(), conversion);
  if (!comment) return std::unexpected(std::move(comment.error()));
  comments.push_back(std::move(*comment));
  return true;
}

ParseResult<SplitChildren> split_comments(const GrammarNode& node, Conversion& conversion) {
  SplitChildren split{SignificantChildren(node), {}};
  // The significant children are already set up from the node, so this walk only gathers comments
  // and ignores a false result. Only an error ends it early.
  for (GrammarNode child : node.children()) {
    if (auto taken = take_comments(child, conversion, split.comments); !taken) {
      return std::unexpected(std::move(taken.error()));
    }
  }
  return split;
}

ParseResult<Comment> comment_from_element(const GrammarNode& node, Conversion& conversion) {
  Token token = conversion.tokens.make(node);
  // Two delimiters of two bytes each are the least a comment can have; exactly 4 bytes give an
  // empty value.
  if (token.content.size() < 4) {
    return std::unexpected(conversion.error_at(node, fmt::format("Invalid comment: too short ({})", token.content)));
  }
  Token value = inner_of_template_comment(token);
  return Comment{std::move(token), std::move(value)};
}

ParseResult<Comment> convert_template_comment(const GrammarNode& node, Conversion& conversion) {
  Token token = conversion.tokens.make(node);
  // Without a content child the value is found by cutting off the delimiter bytes; with one, the
  // grammar has already set its bounds.
  if (!node.has_children()) {
    Token value = inner_of_template_comment(token);
    return Comment{std::move(token), std::move(value)};
  }
  GrammarNode content = node.children().front();
  if (auto r = expect_rule(content, Rule::template_comment_content); !r) return std::unexpected(std::move(r.error()));
  return Comment{std::move(token), conversion.tokens.make(content)};
}

ParseResult<HtmlCommentConversion> convert_html_comment(const GrammarNode& node, Conversion& conversion) {
  auto content = expect_first_child(node, Rule::html_comment_content);
  if (!content) return std::unexpected(std::move(content.error()));
  Token token = conversion.tokens.make(node);
  Token value = conversion.tokens.make(*content);
  // Braced initializers run from left to right, so the text copies the token before the comment
  // moves it away. Swapping the two would leave the text with a moved-from token.
  return HtmlCommentConversion{Text{token}, Comment{std::move(token), std::move(value)}};
}

Text convert_text(const GrammarNode& node, Conversion& conversion) { return Text{conversion.tokens.make(node)}; }

ParseResult<Expr> convert_expression(const GrammarNode& node, Conversion& conversion) {
  Token token = conversion.tokens.make(node);
  auto split = split_comments(node, conversion);
  if (!split) return std::unexpected(std::move(split.error()));
  if (split->significant.empty()) {
    return std::unexpected(conversion.error_at(node, "python_expr should contain python_expr"));
  }
  const GrammarNode expression = split->significant.front();
  Token value = conversion.tokens.make(expression);
  // The range is in offsets of the text being converted, not of the source, so a parse error
  // covers the expression node.
  auto use = analyze_attribute_expression(value, std::pair<std::uint64_t, std::uint64_t>{expression.start(), expression.end()},
                                          conversion.context);
  if (!use) return std::unexpected(std::move(use.error()));
  // Comments beside the expression come first, then those the backend found inside it. The list is
  // therefore not in strict document order: one after the expression precedes one within it.
  std::vector<Comment> comments = std::move(split->comments);
  comments.insert(comments.end(), std::make_move_iterator(use->comments.begin()),
                  std::make_move_iterator(use->comments.end()));
  return Expr{std::move(token), std::move(value), std::move(use->used_variables), std::move(comments)};
}

ParseResult<StartTagConversion> convert_start_tag(const GrammarNode& node, Conversion& conversion) {
  Token token = conversion.tokens.make(node);
  auto split = split_comments(node, conversion);
  if (!split) return std::unexpected(std::move(split.error()));
  if (split->significant.empty()) {
    return std::unexpected(conversion.error_at(node, "html_start_tag should contain html_tag_name"));
  }
  // The first significant child must be the tag name; everything after it is handed on as
  // attributes.
  const GrammarNode name_node = split->significant.front();
  if (auto r = expect_one_of_rules(name_node, kTagNameRules); !r) return std::unexpected(std::move(r.error()));
  if (is_named_raw(name_node)) return std::unexpected(reserved_raw_name_error(name_node, conversion));
  Token name = conversion.tokens.make(name_node);
  auto attributes = convert_attributes(split->significant.after_first(), conversion);
  if (!attributes) return std::unexpected(std::move(attributes.error()));
  // Reads the name, the token and the attributes together, so it has to run before they are moved
  // into the result.
  auto introduced = resolve_tag_bindings(name.content, token, attributes->attrs, conversion.context);
  if (!introduced) return std::unexpected(std::move(introduced.error()));
  return StartTagConversion{
      HtmlStartTag{std::move(token), std::move(name), std::move(attributes->attrs), false, std::move(split->comments)},
      std::move(*introduced), std::move(attributes->slots)};
}

ParseResult<HtmlEndTag> convert_end_tag(const GrammarNode& node, Conversion& conversion) {
  Token token = conversion.tokens.make(node);
  auto split = split_comments(node, conversion);
  if (!split) return std::unexpected(std::move(split.error()));
  // The messages name the rule of the node itself, so they stay right for whichever end-tag rule
  // led here.
  const std::string_view rule_name = rule_debug_name(node.rule());
  if (split->significant.empty()) {
    return std::unexpected(conversion.error_at(node, fmt::format("{} should contain tag name", rule_name)));
  }
  const GrammarNode name_node = split->significant.front();
  if (auto r = expect_one_of_rules(name_node, kTagNameRules); !r) return std::unexpected(std::move(r.error()));
  if (is_named_raw(name_node)) return std::unexpected(reserved_raw_name_error(name_node, conversion));
  // Comments were split off before, so an end tag may hold them after its name. The error points
  // at the first extra child, not at the whole tag.
  if (const SignificantChildren rest = split->significant.after_first(); !rest.empty()) {
    return std::unexpected(
        conversion.error_at(rest.front(), fmt::format("{} must not contain any attributes", rule_name)));
  }
  return HtmlEndTag{std::move(token), conversion.tokens.make(name_node), std::move(split->comments)};
}

}  // namespace template_parser
