// The recogniser's set-up and its entry by start rule.
#include "template_grammar/template_recognizer.h"

namespace template_grammar {

// The state and all the finders get the same text, because positions pass between them: a quoted
// value searches from the state's position and then moves the state to just past the quote found.
// In the two fails_from_ members, npos lies beyond any position in the text and so means that no
// start has failed yet.
TemplateRecognizer::TemplateRecognizer(std::string_view text, peg::State<Rule>::Records records)
    : s_(text, records),
      comment_close_(text, "-->"),
      angle_close_(text, ">"),
      template_comment_close_(text, "#}"),
      double_quote_(text, "\""),
      single_quote_(text, "'"),
      triple_double_quote_(text, "\"\"\""),
      triple_single_quote_(text, "'''"),
      raw_block_close_(text, "</n-raw"),
      double_string_fails_from_(peg::SubstringFinder::npos),
      single_string_fails_from_(peg::SubstringFinder::npos) {}

// Total work done so far. The finders count the bytes they scan themselves, so each must be in
// this list; a finder added to the class but not here would go uncounted. Scans by raw_text_stop
// are already in the state's own count, through add_steps.
std::size_t TemplateRecognizer::steps() const {
  std::size_t steps = s_.steps();
  for (const peg::SubstringFinder* finder :
       {&comment_close_, &angle_close_, &template_comment_close_, &double_quote_, &single_quote_,
        &triple_double_quote_, &triple_single_quote_, &raw_block_close_}) {
    steps += finder->scanned();
  }
  return steps;
}

// Runs one rule from the state's current position and returns whether it matched, which need not
// mean that the whole text was used: html_tag_name on "div>" succeeds and stops at byte 3. What
// was recognised is read through state().
bool TemplateRecognizer::run(Rule start) {
  const auto family = [](Rule element) -> const RawTextFamily& {
    for (const RawTextFamily& candidate : kRawTextFamilies) {
      // Relies on the order of the Rule enumeration: the six rules of a family must stand
      // together, the element first and the tag name last, with no other family's rules between
      // them. html_style_text then lies outside the script range and inside the style range, which
      // gives index 1.
      if (candidate.element <= element && element <= candidate.tag_name) return candidate;
    }
    return kRawTextFamilies[0];  // not reached: called for family rules only
  };
  switch (start) {
    case Rule::EOI: return eoi();
    case Rule::template_: return template_rule();
    case Rule::template_element: return template_element();
    case Rule::html_comment: return html_comment();
    case Rule::html_comment_content: return html_comment_content();
    case Rule::html_directive: return html_directive();
    case Rule::directive_content: return directive_content();
    case Rule::html_processing_instruction: return html_processing_instruction();
    case Rule::processing_instruction_content: return processing_instruction_content();
    case Rule::html_raw: return html_raw();
    case Rule::html_raw_start_tag: return html_raw_start_tag();
    case Rule::html_raw_end_tag: return html_raw_end_tag();
    case Rule::html_raw_content: return html_raw_content();
    case Rule::html_raw_tag_name: return html_raw_tag_name();
    case Rule::html_text_container: return html_text_container();
    case Rule::html_script:
    case Rule::html_style:
    case Rule::html_textarea:
    case Rule::html_title: return raw_text_element(family(start));
    case Rule::html_script_start_tag:
    case Rule::html_style_start_tag:
    case Rule::html_textarea_start_tag:
    case Rule::html_title_start_tag: return raw_text_start_tag(family(start));
    case Rule::html_script_end_tag:
    case Rule::html_style_end_tag:
    case Rule::html_textarea_end_tag:
    case Rule::html_title_end_tag: return raw_text_end_tag(family(start));
    // Started alone, the body has no `doomed` flag, so the is_doomed test is skipped. It runs
    // until no piece matches, and no end tag is required.
    case Rule::html_script_content:
    case Rule::html_style_content:
    case Rule::html_textarea_content:
    case Rule::html_title_content: return raw_text_content(family(start));
    // A piece must take at least one byte, so a text that begins with "{{" fails here.
    case Rule::html_script_text:
    case Rule::html_style_text:
    case Rule::html_textarea_text:
    case Rule::html_title_text: return raw_text_piece(family(start));
    case Rule::html_script_tag_name:
    case Rule::html_style_tag_name:
    case Rule::html_textarea_tag_name:
    case Rule::html_title_tag_name: return raw_text_tag_name(family(start));
    // Tries start, end and self-closing tag in that order. For "<br/>" the name stops at "/", the
    // start tag then fails for want of ">", the end tag fails for want of "</", and the
    // self-closing tag matches.
    case Rule::html_tag: return html_tag();
    case Rule::html_start_tag: return html_start_tag();
    case Rule::html_end_tag: return html_end_tag();
    case Rule::html_self_closing_tag: return html_self_closing_tag();
    case Rule::html_tag_name: return html_tag_name();
    case Rule::html_attribute: return html_attribute();
    case Rule::html_meta_attribute_name: return html_meta_attribute_name();
    // Also accepts "#n-if", since "#" is no stop byte; html_attribute therefore has to try the
    // meta name first.
    case Rule::html_attribute_name: return html_attribute_name();
    // Begins at the optional whitespace before "=", not at the value: a quoted string without "="
    // fails.
    case Rule::html_attribute_value: return html_attribute_value();
    case Rule::double_quoted_value: return double_quoted_value();
    case Rule::single_quoted_value: return single_quoted_value();
    // Needs at least one character, whereas the quoted forms accept an empty value.
    case Rule::unquoted_value: return unquoted_value();
    case Rule::template_expression: return template_expression();
    case Rule::template_comment: return template_comment();
    case Rule::template_comment_content: return template_comment_content();
    case Rule::text: return text();
    case Rule::python_expr: return python_expr();
    case Rule::python_comment: return python_comment();
    case Rule::python_str_triple_double: return python_str_triple_double();
    case Rule::python_str_triple_single: return python_str_triple_single();
    case Rule::python_str_double: return python_str_double();
    case Rule::python_str_single: return python_str_single();
    case Rule::python_esc: return python_esc();
    case Rule::python_nested_curly: return python_nested_curly();
    case Rule::python_other_char: return python_other_char();
    case Rule::fill_data_pattern: return fill_data_pattern();
    case Rule::fill_data_destructure: return fill_data_destructure();
    case Rule::fill_data_item: return fill_data_item();
    case Rule::fill_data_rest: return fill_data_rest();
    case Rule::fill_data_field: return fill_data_field();
    case Rule::fill_data_identifier: return fill_data_identifier();
    case Rule::fill_data_ws: return fill_data_ws();
    case Rule::fill_data_ws_required: return fill_data_ws_required();
    case Rule::spacing: return spacing();
    // Needs at least one whitespace: a lone template comment matches spacing but not this rule.
    case Rule::spacing_with_whitespace: return spacing_with_whitespace();
    // Elsewhere, as in spacing, whitespace() runs inside another rule that sets the mode; as a
    // start rule it has none around it, so silent_atomic supplies one.
    case Rule::WHITESPACE: return s_.silent_atomic([&] { return whitespace(); });
  }
  // Reached only for a value without a case. As the switch has no default, compilers can warn when
  // a new Rule is not handled.
  return false;
}

}  // namespace template_grammar
