#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "peg/state.h"
#include "peg/stop_memo.h"
#include "peg/substring_finder.h"
#include "template_grammar/grammar_rules.h"

namespace template_grammar {

// The four raw-text elements are one family of six rules each, alike but for the tag name.
struct RawTextFamily {
  Rule element;
  Rule start_tag;
  Rule end_tag;
  Rule content;
  Rule text;
  Rule tag_name;
  std::string_view name;  // matched without regard to ASCII case
  std::size_t index;
};

inline constexpr std::array<RawTextFamily, 4> kRawTextFamilies = {{
    {Rule::html_script, Rule::html_script_start_tag, Rule::html_script_end_tag, Rule::html_script_content,
     Rule::html_script_text, Rule::html_script_tag_name, "script", 0},
    {Rule::html_style, Rule::html_style_start_tag, Rule::html_style_end_tag, Rule::html_style_content,
     Rule::html_style_text, Rule::html_style_tag_name, "style", 1},
    {Rule::html_textarea, Rule::html_textarea_start_tag, Rule::html_textarea_end_tag, Rule::html_textarea_content,
     Rule::html_textarea_text, Rule::html_textarea_tag_name, "textarea", 2},
    {Rule::html_title, Rule::html_title_start_tag, Rule::html_title_end_tag, Rule::html_title_content,
     Rule::html_title_text, Rule::html_title_tag_name, "title", 3},
}};

inline bool is_ascii_letter(int byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }

// One recognition of the template grammar: a recognition routine per rule over a peg::State,
// plus what the routines remember about the text so that no scan runs twice over the same
// stretch (unterminated comments, strings, raw blocks and raw-text bodies tried again and again).
//
// Remembered scans are exact: a skipped scan would only repeat lookahead attempts already made,
// whose failure records lie at or before the farthest failure position by then, at positions
// after the start of every rule that could still compare record counts; so they cannot change
// the failure report.
//
// Rules whose definition starts with a literal check it first and, without it, fail through
// peg::State::fail, which has exactly the effect of running them. A few choices do the same for
// all their alternatives at once when the next byte rules every one of them out.
//
// No implicit whitespace: both start rules are compound and no rule switches back to the
// non-atomic mode, so no recognition ever reaches a skip point that does anything.
class TemplateRecognizer {
 public:
  explicit TemplateRecognizer(std::string_view text,
                              peg::State<Rule>::Records records = peg::State<Rule>::Records::kept);

  bool run(Rule start);
  peg::State<Rule>& state() { return s_; }
  std::size_t steps() const;

 private:
  using Kind = peg::RuleKind;
  // True when the text at the position begins with `prefix`.
  bool at(std::string_view prefix) const { return s_.next_is(prefix); }
  static constexpr Kind kNormal = Kind::normal;
  static constexpr Kind kAtomic = Kind::atomic;
  static constexpr Kind kCompound = Kind::compound;

  // Markup blocks (recognizer_markup.cc).
  bool eoi();
  bool template_rule();
  bool template_element();
  bool html_comment();
  bool html_comment_content();
  bool html_directive();
  bool directive_content();
  bool html_processing_instruction();
  bool processing_instruction_content();
  bool html_raw();
  bool html_raw_start_tag();
  bool html_raw_end_tag();
  bool html_raw_content();
  bool html_raw_tag_name();
  bool html_text_container();
  std::size_t raw_block_end(std::size_t from);
  bool fail_after_angle(Rule tag_name);

  // Raw-text elements (recognizer_raw_text.cc).
  bool raw_text_element(const RawTextFamily& family);
  bool raw_text_start_tag(const RawTextFamily& family);
  bool raw_text_end_tag(const RawTextFamily& family);
  bool raw_text_content(const RawTextFamily& family, bool* doomed = nullptr);
  bool raw_text_piece(const RawTextFamily& family);
  bool raw_text_tag_name(const RawTextFamily& family);
  std::size_t raw_text_stop(const RawTextFamily& family, std::size_t from);
  bool is_doomed(const RawTextFamily& family, std::size_t position) const;
  void mark_doomed(const RawTextFamily& family, const std::vector<std::size_t>& positions);

  // Tags and attributes (recognizer_tags.cc).
  bool html_tag();
  bool html_start_tag();
  bool html_end_tag();
  bool html_self_closing_tag();
  bool attributes_and_spacing();
  bool html_tag_name();
  bool html_attribute();
  bool html_meta_attribute_name();
  bool html_attribute_name();
  bool html_attribute_value();
  bool double_quoted_value();
  bool single_quoted_value();
  bool unquoted_value();
  bool spacing();
  bool spacing_with_whitespace();

  // Interpolations, comments, text (recognizer_expressions.cc).
  bool template_expression();
  bool template_comment();
  bool template_comment_content();
  bool text();
  bool python_expr();
  bool python_piece();
  std::size_t plain_python_end(std::size_t from) const;
  bool python_comment();
  bool python_str_triple_double();
  bool python_str_triple_single();
  bool python_str_double();
  bool python_str_single();
  bool python_esc();
  bool python_nested_curly();
  bool python_other_char();
  bool whitespace();
  bool skip_whitespace();
  bool python_triple_string(Rule rule, std::string_view quotes, peg::SubstringFinder& closing);
  bool python_quoted_string(Rule rule, char quote, std::size_t& fails_from);

  // Fill-data patterns (recognizer_fill_data.cc).
  bool fill_data_pattern();
  bool fill_data_destructure();
  bool fill_data_item();
  bool fill_data_rest();
  bool fill_data_field();
  bool fill_data_identifier();
  bool fill_data_ws();
  bool fill_data_ws_required();

  peg::State<Rule> s_;

  peg::SubstringFinder comment_close_;          // "-->"
  peg::SubstringFinder angle_close_;            // ">"
  peg::SubstringFinder template_comment_close_; // "#}"
  peg::SubstringFinder double_quote_;           // attribute values
  peg::SubstringFinder single_quote_;
  peg::SubstringFinder triple_double_quote_;    // Python strings
  peg::SubstringFinder triple_single_quote_;
  peg::SubstringFinder raw_block_close_;        // "</n-raw", candidates for the raw block's end tag
  // A Python string that found no closing quote from one start finds none from any later start
  // the expression scanner can reach: a quote after the first start is either its closing quote
  // or the second half of an escape, so a scan from it runs in step with the first.
  std::size_t double_string_fails_from_;
  std::size_t single_string_fails_from_;
  peg::StopMemo raw_block_ends_;
  std::array<peg::StopMemo, 4> raw_text_stops_;
  // Bit i of a position: a raw-text body of family i that reaches this position at a piece
  // boundary ends without its end tag. Allocated when the first raw-text element fails.
  std::vector<std::uint8_t> doomed_;
  std::vector<std::size_t> body_boundaries_;
  // Open levels of `python_expr`, one per unclosed brace.
  struct PythonLevel {
    peg::State<Rule>::RuleMark mark;
    peg::State<Rule>::Checkpoint before_brace;
  };
  std::vector<PythonLevel> python_levels_;
};

}  // namespace template_grammar
