/*
 * Turns the attribute nodes of one tag into HtmlAttr records, in source order. Each node is first
 * split into token, key and value; the key then decides the rest: a metadata attribute is checked
 * against a closed set of names, an "n-" attribute is analysed as an expression or parsed as a
 * nested template, and a plain attribute is kept as read. Conversion is shared by all steps: it
 * makes the tokens, and its context supplies the source for errors and receives the variables that
 * nested templates define. Slots found in nested templates gather in one list beside the
 * attributes, and the first error ends the whole conversion.
 */
#include "template_parser/attribute_conversion.h"

#include <fmt/format.h>

#include "tag_vocabulary/fragment_delimiters.h"
#include "tag_vocabulary/void_elements.h"
#include "tag_vocabulary/white_space.h"
#include "template_parser/expression_analysis.h"
#include "template_parser/pair_conversion.h"
#include "template_parser/variable_definitions.h"
#include "unicode/utf8.h"

namespace template_parser {

using tag_vocabulary::is_blank_value;
using tag_vocabulary::is_void_element;
using tag_vocabulary::strip_fragment_delimiters;
using tag_vocabulary::trim_white_space;
using template_grammar::expect_one_of_rules;
using template_grammar::expect_rule;
using template_grammar::grammar_parse;
using template_grammar::rule_debug_name;
using template_tree::HtmlAttrKind;

namespace {

// The part [start, end) of a token's content as a token of its own.
Token sub_token(const Token& base, std::size_t start, std::size_t end) {
  const std::string_view text = base.content;
  const std::string_view before = text.substr(0, start);
  const std::size_t last_break = before.rfind('\n');
  LineCol at = base.line_col();
  if (last_break == std::string_view::npos) {
    at.column += unicode::count_chars(before);
  } else {
    at.line += static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
    at.column = 1 + unicode::count_chars(before.substr(last_break + 1));
  }
  // Indexes move by bytes, whereas the columns above move by characters, so a two-byte letter adds
  // 2 to the index and 1 to the column.
  return Token(base.content.slice(start, end - start), base.start_index() + start, base.start_index() + end, at);
}

// Fills `attr` with the attribute's token, name and value; gives whether it is a metadata
// attribute.
ParseResult<bool> read_shape(const GrammarNode& node, Conversion& conversion, HtmlAttr& attr) {
  attr.token = conversion.tokens.make(node);
  if (!node.has_children()) {
    return std::unexpected(conversion.error_at(node, "html_attribute should contain html_attribute_name"));
  }
  auto children = node.children();
  auto child = children.begin();
  const GrammarNode name = *child;
  static constexpr Rule kNameRules[] = {Rule::html_attribute_name, Rule::html_meta_attribute_name};
  if (auto r = expect_one_of_rules(name, kNameRules); !r) {
    return std::unexpected(std::move(r.error()));
  }
  const bool is_meta = name.rule() == Rule::html_meta_attribute_name;
  attr.key = conversion.tokens.make(name);
  // A bare attribute stops here with `value` and `inner_value` unset; later steps test for that to
  // tell `n-else` from `n-else=""`.
  if (++child == children.end()) return is_meta;
  const GrammarNode value_node = *child;
  if (!value_node.has_children()) {
    return std::unexpected(conversion.error_at(
        value_node,
        "html_attribute_value should contain double_quoted_value, single_quoted_value, or unquoted_value"));
  }
  const GrammarNode value = value_node.children().front();
  switch (value.rule()) {
    case Rule::unquoted_value:
      attr.value = conversion.tokens.make(value);
      // There are no quotes to strip, so both tokens are the same and `quote_char` is left alone.
      attr.inner_value = attr.value;
      break;
    case Rule::double_quoted_value:
    case Rule::single_quoted_value:
      attr.value = conversion.tokens.make(value);
      // Cuts one byte at each end, so the token must hold both quotes: `"a b"` is 5 bytes and
      // yields [1, 4), and `""` yields the empty range [1, 1).
      attr.inner_value = sub_token(*attr.value, 1, attr.value->content.size() - 1);
      attr.quote_char = value.rule() == Rule::double_quoted_value ? U'"' : U'\'';
      break;
    default:
      return std::unexpected(conversion.error_at(
          value, fmt::format("Expected double_quoted_value, single_quoted_value, or unquoted_value, got {}",
                             rule_debug_name(value.rule()))));
  }
  return is_meta;
}

ParseError error_at_attr(const Conversion& conversion, const HtmlAttr& attr, std::string message) {
  return error_at_token(conversion.context.source, attr.token, std::move(message));
}

// Reads `inner_value` without a check, so callers must rule out a bare attribute first. The
// variables and comments found replace those in `attr`.
ParseResult<void> analyze_value(HtmlAttr& attr, const Conversion& conversion) {
  auto use = analyze_attribute_expression(*attr.inner_value, std::nullopt, conversion.context);
  if (!use) return std::unexpected(std::move(use.error()));
  attr.used_variables = std::move(use->used_variables);
  attr.comments = std::move(use->comments);
  return {};
}

ParseResult<void> convert_meta(HtmlAttr& attr, const Conversion& conversion) {
  const std::string_view name = attr.key.content;
  attr.kind = HtmlAttrKind::Meta;
  if (name == "#n-key") {
    if (is_blank_value(attr)) {
      return std::unexpected(error_at_attr(
          conversion, attr,
          "'#n-key' must have an expression value whose result is the node's key, e.g. #n-key=\"item.id\"."));
    }
    return analyze_value(attr, conversion);
  }
  if (name == "#n-ignore") {
    // Tests for presence, not blankness: `#n-ignore=""` is refused as well.
    if (attr.value) {
      return std::unexpected(error_at_attr(conversion, attr,
                                           "'#n-ignore' takes no value. Write the bare marker ('#n-ignore') to opt "
                                           "the element subtree or component range out of morphing."));
    }
    return {};
  }
  // The error points at the key alone, since the name is what is wrong, not the attribute as a
  // whole.
  return std::unexpected(error_at_token(
      conversion.context.source, attr.key,
      fmt::format("Unknown '#n-*' attribute '{}'. The '#n-*' channel is reserved for framework metadata about the "
                  "node, and has exactly two members: '#n-key' and '#n-ignore'.",
                  name)));
}

// True when the last element of the template `text` is markup: a raw block, a raw-text
// element, an end tag, a self-closing tag or a void start tag.
bool ends_with_markup(std::string_view text) {
  // Text the grammar does not accept is no markup, not an error: the caller then treats the value
  // as an expression.
  auto recognized = grammar_parse(Rule::template_, text);
  if (!recognized || recognized->top_level().empty()) return false;
  std::optional<GrammarNode> last;
  for (GrammarNode child : recognized->top_level().front().children()) {
    if (child.rule() == Rule::template_element) last = child;
  }
  if (!last || !last->has_children()) return false;
  const GrammarNode element = last->children().front();
  if (element.rule() == Rule::html_raw || element.rule() == Rule::html_text_container) return true;
  if (element.rule() != Rule::html_tag || !element.has_children()) return false;
  const GrammarNode tag = element.children().front();
  if (tag.rule() == Rule::html_end_tag || tag.rule() == Rule::html_self_closing_tag) return true;
  // A start tag counts only when its element is void: `<br>` is complete in itself, but a final
  // `<div>` still awaits its content.
  if (tag.rule() != Rule::html_start_tag || !tag.has_children()) return false;
  for (GrammarNode part : tag.children()) {
    if (part.rule() == Rule::html_tag_name) return is_void_element(part.text());
  }
  return false;
}

// The token of the nested template a dynamic attribute's value holds, if it holds one.
std::optional<Token> nested_template_of(const Token& inner_value) {
  // Explicit delimiters settle the matter without looking at what they enclose. The offsets are
  // relative to the content of `inner_value`, which is what sub_token takes.
  if (auto fragment = strip_fragment_delimiters(inner_value.content)) {
    return sub_token(inner_value, fragment->start, fragment->end);
  }
  // The cheap tests come first because ends_with_markup parses the whole value. The cast is needed
  // as std::isalpha is undefined for negative char values, which UTF-8 bytes can be.
  const std::string_view trimmed = trim_white_space(inner_value.content);
  if (trimmed.size() >= 2 && trimmed[0] == '<' && std::isalpha(static_cast<unsigned char>(trimmed[1])) &&
      ends_with_markup(trimmed)) {
    // The untrimmed token is returned, so white space around the markup stays part of the nested
    // template.
    return inner_value;
  }
  return std::nullopt;
}

ParseResult<void> convert_template_value(HtmlAttr& attr, const Token& nested_text, Conversion& conversion,
                                         std::vector<StaticNamedSlot>& slots) {
  auto nested = parse_nested_template(nested_text, conversion.context);
  if (!nested) return std::unexpected(std::move(nested.error()));
  // Overrides the Expression kind that convert_dynamic set beforehand.
  attr.kind = HtmlAttrKind::Template;
  attr.comments = nested->comments;
  attr.used_variables = nested->used_variables;
  // Appends, because `slots` already holds those of the tag's earlier attributes.
  slots.insert(slots.end(), nested->slots.begin(), nested->slots.end());
  // Definitions made inside the nested template are recorded under the byte range of the whole
  // attribute, name included.
  register_definitions(conversion.context.defined_variables, attr.token.start_index(), attr.token.end_index(),
                       collect_nested_definitions(nested->elements, conversion.context));
  return {};
}

ParseResult<void> convert_dynamic(HtmlAttr& attr, Conversion& conversion, std::vector<StaticNamedSlot>& slots) {
  attr.kind = HtmlAttrKind::Expression;
  // A bare attribute such as `n-else` stays an Expression with nothing to analyse.
  if (!attr.inner_value) return {};
  if (std::optional<Token> nested_text = nested_template_of(*attr.inner_value)) {
    // Conditions and loop clauses are refused only once the value has proved to be a template;
    // otherwise they go on to analyze_value like other expressions.
    const std::string_view name = attr.key.content;
    if (name == "n-if" || name == "n-elif") {
      return std::unexpected(error_at_attr(
          conversion, attr, fmt::format("'{}' condition must be an expression; template values are not allowed.", name)));
    }
    if (name == "n-for") {
      return std::unexpected(error_at_attr(
          conversion, attr, "'n-for' must contain a for-loop clause expression; template values are not allowed."));
    }
    return convert_template_value(attr, *nested_text, conversion, slots);
  }
  return analyze_value(attr, conversion);
}

}  // namespace

ParseResult<AttributeConversion> convert_attributes(const SignificantChildren& nodes, Conversion& conversion) {
  AttributeConversion result;
  std::size_t count = 0;
  // Counts the attributes alone, as the nodes may include spacing, so that the vector is allocated
  // once.
  for (const GrammarNode node : nodes) count += node.rule() == Rule::html_attribute;
  result.attrs.reserve(count);
  for (const GrammarNode node : nodes) {
    if (node.rule() == Rule::spacing || node.rule() == Rule::spacing_with_whitespace) continue;
    if (auto r = expect_rule(node, Rule::html_attribute); !r) return std::unexpected(std::move(r.error()));
    HtmlAttr& attr = result.attrs.emplace_back();
    auto is_meta = read_shape(node, conversion, attr);
    if (!is_meta) return std::unexpected(std::move(is_meta.error()));
    const std::string_view name = attr.key.content;
    // Must precede the dispatch below, where convert_dynamic would accept a value and analyse it.
    if ((name == "n-else" || name == "n-empty") && attr.value) {
      return std::unexpected(error_at_attr(
          conversion, attr, fmt::format("'{}' takes no value. Write it as a bare control-flow marker.", name)));
    }
    // Starts out as success, so a plain attribute such as `class="a"`, which takes neither branch,
    // passes the check below.
    ParseResult<void> converted;
    if (*is_meta) {
      converted = convert_meta(attr, conversion);
    } else if (name.starts_with("n-")) {
      converted = convert_dynamic(attr, conversion, result.slots);
    }
    if (!converted) return std::unexpected(std::move(converted.error()));
  }
  return result;
}

}  // namespace template_parser
