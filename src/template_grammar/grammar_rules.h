/*
 * Numbers the grammar's rules, gives each a printable name, and tells the peg templates which
 * rules get a compact form in the match tree. A rule's number is its index into the name table, so
 * the enum and the table must keep the same order and change together. The traits specialization
 * stands outside the namespace and has to be declared before anything instantiates the peg
 * templates that use it for this enum.
 */
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "peg/rule_traits.h"

namespace template_grammar {

// The rules of the template grammar. The numbering matters: failure reports list rules in
// ascending number. `template_` is the rule named "template" (a C++ keyword).
enum class Rule : std::uint8_t {
  // Number 0, so it comes first in a failure report that also lists other rules.
  EOI,
  template_,
  template_element,
  html_comment,
  html_comment_content,
  html_directive,
  directive_content,
  html_processing_instruction,
  processing_instruction_content,
  html_raw,
  html_raw_start_tag,
  html_raw_end_tag,
  html_raw_content,
  html_raw_tag_name,
  html_text_container,
  // The script, style, textarea and title families each hold six rules in the same order: element,
  // start tag, end tag, content, text, tag name. They begin at 15, 21, 27 and 33.
  html_script,
  html_script_start_tag,
  html_script_end_tag,
  html_script_content,
  html_script_text,
  html_script_tag_name,
  html_style,
  html_style_start_tag,
  html_style_end_tag,
  html_style_content,
  html_style_text,
  html_style_tag_name,
  html_textarea,
  html_textarea_start_tag,
  html_textarea_end_tag,
  html_textarea_content,
  html_textarea_text,
  html_textarea_tag_name,
  html_title,
  html_title_start_tag,
  html_title_end_tag,
  html_title_content,
  html_title_text,
  html_title_tag_name,
  html_tag,
  html_start_tag,
  html_end_tag,
  html_self_closing_tag,
  html_tag_name,
  html_attribute,
  html_meta_attribute_name,
  html_attribute_name,
  html_attribute_value,
  double_quoted_value,
  single_quoted_value,
  unquoted_value,
  template_expression,
  template_comment,
  template_comment_content,
  text,
  python_expr,
  python_comment,
  python_str_triple_double,
  python_str_triple_single,
  python_str_double,
  python_str_single,
  // The expression scanner takes this rule and python_nested_curly without entering them as rules:
  // the string scan steps over an escape pair itself, and python_expr keeps open braces on its own
  // stack of levels.
  python_esc,
  python_nested_curly,
  python_other_char,
  fill_data_pattern,
  fill_data_destructure,
  fill_data_item,
  fill_data_rest,
  fill_data_field,
  fill_data_identifier,
  fill_data_ws,
  fill_data_ws_required,
  spacing,
  spacing_with_whitespace,
  // Has to stay last, because the assertion below derives the number of rules from it.
  WHITESPACE,
};

inline constexpr std::size_t kRuleCount = 75;

// What failure texts and the parser's messages print for each rule, by rule number.
inline constexpr std::array<std::string_view, kRuleCount> kRuleNames = {
    "EOI",
    "template",
    "template_element",
    "html_comment",
    "html_comment_content",
    "html_directive",
    "directive_content",
    "html_processing_instruction",
    "processing_instruction_content",
    "html_raw",
    "html_raw_start_tag",
    "html_raw_end_tag",
    "html_raw_content",
    "html_raw_tag_name",
    "html_text_container",
    "html_script",
    "html_script_start_tag",
    "html_script_end_tag",
    "html_script_content",
    "html_script_text",
    "html_script_tag_name",
    "html_style",
    "html_style_start_tag",
    "html_style_end_tag",
    "html_style_content",
    "html_style_text",
    "html_style_tag_name",
    "html_textarea",
    "html_textarea_start_tag",
    "html_textarea_end_tag",
    "html_textarea_content",
    "html_textarea_text",
    "html_textarea_tag_name",
    "html_title",
    "html_title_start_tag",
    "html_title_end_tag",
    "html_title_content",
    "html_title_text",
    "html_title_tag_name",
    "html_tag",
    "html_start_tag",
    "html_end_tag",
    "html_self_closing_tag",
    "html_tag_name",
    "html_attribute",
    "html_meta_attribute_name",
    "html_attribute_name",
    "html_attribute_value",
    "double_quoted_value",
    "single_quoted_value",
    "unquoted_value",
    "template_expression",
    "template_comment",
    "template_comment_content",
    "text",
    "python_expr",
    "python_comment",
    "python_str_triple_double",
    "python_str_triple_single",
    "python_str_double",
    "python_str_single",
    "python_esc",
    "python_nested_curly",
    "python_other_char",
    "fill_data_pattern",
    "fill_data_destructure",
    "fill_data_item",
    "fill_data_rest",
    "fill_data_field",
    "fill_data_identifier",
    "fill_data_ws",
    "fill_data_ws_required",
    "spacing",
    "spacing_with_whitespace",
    "WHITESPACE",
};

// WHITESPACE is 74, and 74 + 1 gives 75. This ties the enum to the count but not to the names: a
// list one name short would still compile and leave an empty last entry.
static_assert(static_cast<std::size_t>(Rule::WHITESPACE) + 1 == kRuleCount);

// The index is not checked, so the argument must be a declared enumerator. The view refers to a
// string literal and stays valid for the whole run; Rule::template_, number 1, gives "template".
constexpr std::string_view rule_debug_name(Rule rule) { return kRuleNames[static_cast<std::size_t>(rule)]; }

}  // namespace template_grammar

// A Python expression is stored as runs of its plain characters, not as an entry per byte; an
// element, a tag and a text container share the entry of the one rule they stand for.
template <>
struct peg::RuleTraits<template_grammar::Rule> {
  using Rule = template_grammar::Rule;
  // python_other_char takes one character per match and has no rule inside it, which is what lets
  // a run of them stand as one entry.
  static constexpr bool is_character_rule(Rule rule) { return rule == Rule::python_other_char; }
  // A wrapper must match through one inner rule covering the same bytes, as template_element does
  // by trying alternatives in turn. A rule that also consumed a byte of its own could not share
  // the entry.
  static constexpr bool is_wrapper(Rule rule) {
    return rule == Rule::template_element || rule == Rule::html_tag || rule == Rule::html_text_container;
  }
};
