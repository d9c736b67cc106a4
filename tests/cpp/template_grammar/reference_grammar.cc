/*
 * Recognises template and fill-data texts with a hand-written parser that mirrors the grammar rule
 * by rule, and returns a tree or a failure report. Each rule is a method in which && is sequence
 * and || is ordered choice, so the first alternative that matches wins and the order of operands
 * is part of the grammar. All methods work on one shared state, which holds the position and what
 * has been recorded so far. reference_parse builds a fresh parser for each call, runs the start
 * rule and takes the outcome out of that state.
 */
#include "reference_grammar.h"

#include "peg/state.h"
#include "unicode/properties.h"

namespace grammar_testing {
namespace {

using template_grammar::Rule;
using State = peg::State<Rule>;
// The kind decides what a rule's inner rules leave in the tree. An atomic rule is a leaf:
// html_directive calls directive_content, yet its dump has no such child. Normal and compound
// rules keep their children.
constexpr auto N = peg::RuleKind::normal;
constexpr auto A = peg::RuleKind::atomic;
constexpr auto C = peg::RuleKind::compound;

class Reference {
 public:
  explicit Reference(std::string_view text) : s(text) {}
  State s;

  // ---- notation
  template <typename F>
  bool star(F f) {
    // Each pass runs as a sequence, so a pass that fails halfway gives back what it took. tag_tail
    // and the comma list depend on this. Zero passes count as success. Each body passed in this
    // class consumes at least one character when it matches; keep it so, because an empty match
    // makes no progress.
    s.repeat([&] { return s.sequence(f); });
    return true;
  }
  template <typename F>
  bool plus(F f) {
    // The first pass decides the result; after it, star can't fail.
    if (!s.sequence(f)) return false;
    return star(f);
  }
  template <typename F>
  bool opt(F f) {
    // The result is dropped on purpose: a failed attempt is undone by sequence and the caller
    // carries on from the same place.
    s.sequence(f);
    return true;
  }
  template <typename F>
  bool no(F f) {
    // Succeeds where f does not match, and consumes nothing. The usual pair no(x) && any()
    // therefore reads one character that doesn't start x.
    return s.lookahead(false, f);
  }
  bool lit(std::string_view l) { return s.literal(l); }
  bool any() { return s.any(); }
  bool ascii_letter() {
    // ASCII only, so "<" before an accented letter stays text.
    return s.character_if([](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
  }

  // A rule with a name, so the end shows as a node and can be listed as "expected EOI".
  bool EOI() { return s.rule<N>(Rule::EOI, [&] { return s.at_end(); }); }
  bool WHITESPACE() {
    // Just these four characters; form feed is not among them. Leaves no node.
    return s.silent_atomic([&] { return lit(" ") || lit("\t") || lit("\n") || lit("\r"); });
  }

  // ---- markup blocks
  bool template_() {
    // star can't fail, so an unreadable element simply ends the loop, and it is EOI that then
    // turns the leftover input into a failure.
    return s.rule<C>(Rule::template_, [&] { return star([&] { return template_element(); }) && EOI(); });
  }
  bool template_element() {
    return s.rule<N>(Rule::template_element, [&] {
      // The order matters. "<!--" also starts with "<!", so comments come before directives.
      // html_tag would accept the start tag of a raw block alone, so html_raw and
      // html_text_container must come before it.
      return html_comment() || html_directive() || html_processing_instruction() || html_raw() ||
             html_text_container() || html_tag() || template_expression() || template_comment() || text();
    });
  }
  bool html_comment() {
    return s.rule<N>(Rule::html_comment, [&] { return lit("<!--") && html_comment_content() && lit("-->"); });
  }
  bool html_comment_content() {
    return s.rule<A>(Rule::html_comment_content,
                     [&] { return star([&] { return no([&] { return lit("-->"); }) && any(); }); });
  }
  bool html_directive() {
    // The first ">" ends it, even between quotes.
    return s.rule<A>(Rule::html_directive, [&] { return lit("<!") && directive_content() && lit(">"); });
  }
  bool directive_content() {
    return s.rule<A>(Rule::directive_content,
                     [&] { return star([&] { return no([&] { return lit(">"); }) && any(); }); });
  }
  bool html_processing_instruction() {
    return s.rule<A>(Rule::html_processing_instruction,
                     [&] { return lit("<?") && processing_instruction_content() && lit(">"); });
  }
  bool processing_instruction_content() {
    return s.rule<A>(Rule::processing_instruction_content,
                     [&] { return star([&] { return no([&] { return lit(">"); }) && any(); }); });
  }
  bool tag_tail() {
    // Each attribute needs whitespace before it; loose spacing may follow the last one. In "<div
    // {# c #}>" the first loop reads blank and comment, finds no attribute and gives both back,
    // and the second loop reads them again as two spacing nodes. This helper is no rule itself, so
    // its nodes become children of the calling tag.
    return star([&] { return spacing_with_whitespace() && html_attribute(); }) && star([&] { return spacing(); });
  }
  bool html_raw() {
    return s.rule<N>(Rule::html_raw, [&] { return html_raw_start_tag() && html_raw_content() && html_raw_end_tag(); });
  }
  bool html_raw_start_tag() {
    return s.rule<N>(Rule::html_raw_start_tag, [&] { return lit("<") && html_raw_tag_name() && tag_tail() && lit(">"); });
  }
  bool html_raw_end_tag() {
    return s.rule<N>(Rule::html_raw_end_tag, [&] { return lit("</") && html_raw_tag_name() && tag_tail() && lit(">"); });
  }
  bool html_raw_content() {
    // Tests for a complete end tag at each character, so "</n-raw" without its ">" stays in the
    // body. With no end tag at all the body runs to the end, html_raw fails and html_tag gets its
    // turn.
    return s.rule<A>(Rule::html_raw_content,
                     [&] { return star([&] { return no([&] { return html_raw_end_tag(); }) && any(); }); });
  }
  bool html_raw_tag_name() { return s.rule<A>(Rule::html_raw_tag_name, [&] { return lit("n-raw"); }); }
  bool html_text_container() {
    return s.rule<N>(Rule::html_text_container,
                     [&] { return raw_text(0) || raw_text(1) || raw_text(2) || raw_text(3); });
  }

  // ---- raw-text elements: family i has rules 15 + 6i ... 20 + 6i
  static Rule member(int family, int offset) { return static_cast<Rule>(15 + 6 * family + offset); }
  // The order of the names must agree with the order of the families in the Rule enum, because
  // member() computes the rule from the same index. Callers pass 0 to 3.
  static std::string_view family_name(int family) {
    static constexpr std::string_view names[] = {"script", "style", "textarea", "title"};
    return names[family];
  }
  bool raw_text(int f) {
    // Offsets 0 to 5 stand for element, start tag, end tag, content, text and name. For textarea,
    // f is 2, so the element is 15 + 12 = 27 and its content 30. Reordering the enum breaks this
    // arithmetic without a compile error.
    return s.rule<N>(member(f, 0), [&] { return raw_start(f) && raw_content(f) && raw_end(f); });
  }
  bool raw_start(int f) {
    return s.rule<N>(member(f, 1), [&] { return lit("<") && raw_name(f) && tag_tail() && lit(">"); });
  }
  bool raw_end(int f) {
    return s.rule<N>(member(f, 2), [&] { return lit("</") && raw_name(f) && tag_tail() && lit(">"); });
  }
  bool raw_content(int f) {
    return s.rule<N>(member(f, 3), [&] {
      // Interpolations are read whole, so an end tag inside a string in one doesn't end the body.
      return star([&] { return template_expression() || template_comment() || raw_piece(f); });
    });
  }
  bool raw_piece(int f) {
    return s.rule<A>(member(f, 4), [&] {
      // Looks for the end tag of its own family, which makes "</style>" ordinary text in a script.
      // It also stops at "{{" and "{#", so an unclosed one ends the content and the element fails.
      return plus([&] { return no([&] { return raw_end(f) || lit("{{") || lit("{#"); }) && any(); });
    });
  }
  bool raw_name(int f) {
    return s.rule<A>(member(f, 5), [&] { return s.literal_ascii_insensitive(family_name(f)); });
  }

  // ---- tags
  bool html_tag() {
    return s.rule<N>(Rule::html_tag, [&] { return html_start_tag() || html_end_tag() || html_self_closing_tag(); });
  }
  bool html_start_tag() {
    return s.rule<C>(Rule::html_start_tag, [&] { return lit("<") && html_tag_name() && tag_tail() && lit(">"); });
  }
  bool html_end_tag() {
    return s.rule<C>(Rule::html_end_tag, [&] { return lit("</") && html_tag_name() && tag_tail() && lit(">"); });
  }
  bool html_self_closing_tag() {
    return s.rule<C>(Rule::html_self_closing_tag,
                     [&] { return lit("<") && html_tag_name() && tag_tail() && lit("/") && lit(">"); });
  }
  bool html_tag_name() {
    return s.rule<A>(Rule::html_tag_name, [&] {
      // After the first letter nearly everything is allowed, "=" and "<" included: "<a=b>" has the
      // name "a=b".
      return ascii_letter() && star([&] {
               return no([&] { return WHITESPACE() || lit("/") || lit(">") || lit("{#"); }) && any();
             });
    });
  }
  bool html_attribute() {
    return s.rule<N>(Rule::html_attribute, [&] {
      // The meta name goes first because the plain name would also match "#n-key".
      return (html_meta_attribute_name() || html_attribute_name()) && opt([&] { return html_attribute_value(); });
    });
  }
  bool name_char() {
    return no([&] { return WHITESPACE() || lit("=") || lit("/") || lit(">") || lit("<") || lit("{#"); }) && any();
  }
  bool html_meta_attribute_name() {
    return s.rule<A>(Rule::html_meta_attribute_name, [&] { return lit("#n-") && star([&] { return name_char(); }); });
  }
  bool html_attribute_name() {
    return s.rule<A>(Rule::html_attribute_name, [&] { return plus([&] { return name_char(); }); });
  }
  bool html_attribute_value() {
    return s.rule<N>(Rule::html_attribute_value, [&] {
      // Blanks before "=" belong to the value node. If no "=" follows, opt gives them back, and
      // they can separate the next attribute, as in "<div a b>".
      return star([&] { return WHITESPACE(); }) && lit("=") && star([&] { return WHITESPACE(); }) &&
             (double_quoted_value() || single_quoted_value() || unquoted_value());
    });
  }
  bool double_quoted_value() {
    return s.rule<A>(Rule::double_quoted_value, [&] {
      return lit("\"") && star([&] { return no([&] { return lit("\""); }) && any(); }) && lit("\"");
    });
  }
  bool single_quoted_value() {
    return s.rule<A>(Rule::single_quoted_value, [&] {
      return lit("'") && star([&] { return no([&] { return lit("'"); }) && any(); }) && lit("'");
    });
  }
  bool unquoted_value() {
    return s.rule<A>(Rule::unquoted_value, [&] {
      // "/" is not in the list, so it is read as part of the value. Quotes are, so a value with an
      // unclosed quote can't be rescued here.
      return plus([&] {
        return no([&] {
                 return WHITESPACE() || lit("\"") || lit("'") || lit("=") || lit("<") || lit(">") || lit("{#");
               }) &&
               any();
      });
    });
  }
  // One blank or one comment per node; runs come from the loop in tag_tail.
  bool spacing() { return s.rule<C>(Rule::spacing, [&] { return WHITESPACE() || template_comment(); }); }
  bool spacing_with_whitespace() {
    return s.rule<C>(Rule::spacing_with_whitespace, [&] {
      // Each pass needs one whitespace character with comments allowed on both sides, so a comment
      // alone can't separate attributes. The entire run becomes one node.
      return plus([&] {
        return star([&] { return template_comment(); }) && WHITESPACE() && star([&] { return template_comment(); });
      });
    });
  }

  // ---- expressions, comments, text
  bool template_expression() {
    return s.rule<C>(Rule::template_expression, [&] {
      return lit("{{") && star([&] { return WHITESPACE(); }) && python_expr() && lit("}}");
    });
  }
  bool template_comment() {
    return s.rule<A>(Rule::template_comment, [&] { return lit("{#") && template_comment_content() && lit("#}"); });
  }
  bool template_comment_content() {
    return s.rule<A>(Rule::template_comment_content,
                     [&] { return star([&] { return no([&] { return lit("#}"); }) && any(); }); });
  }
  bool text() {
    return s.rule<A>(Rule::text, [&] {
      return plus([&] {
        // "<" is refused just when it could open markup, and "{{" and "{#" are refused at any
        // place. An unclosed one is therefore an error and not text.
        return no([&] {
                 return lit("<") && (ascii_letter() || lit("/") || lit("!") || lit("?"));
               }) &&
               no([&] { return lit("{{"); }) && no([&] { return lit("{#"); }) && any();
      });
    });
  }
  bool python_expr() {
    return s.rule<C>(Rule::python_expr, [&] {
      return star([&] {
        // Triple quotes come before single ones, or the first two quotes would be read as an empty
        // string. python_other_char comes last because it also accepts "#" and quotes, which is
        // how an unpaired quote gets through.
        return python_comment() || python_str_triple_double() || python_str_triple_single() || python_str_double() ||
               python_str_single() || python_nested_curly() || python_other_char();
      });
    });
  }
  bool python_comment() {
    return s.rule<A>(Rule::python_comment, [&] {
      // Stopping at "}}" lets an interpolation close on the line of its comment.
      return lit("#") && star([&] { return no([&] { return lit("\r") || lit("\n") || lit("}}"); }) && any(); });
    });
  }
  bool python_str_triple_double() {
    return s.rule<A>(Rule::python_str_triple_double, [&] {
      return lit("\"\"\"") && star([&] { return no([&] { return lit("\"\"\""); }) && any(); }) && lit("\"\"\"");
    });
  }
  bool python_str_triple_single() {
    return s.rule<A>(Rule::python_str_triple_single, [&] {
      return lit("'''") && star([&] { return no([&] { return lit("'''"); }) && any(); }) && lit("'''");
    });
  }
  bool python_str_double() {
    return s.rule<A>(Rule::python_str_double, [&] {
      // The escape is tried first, so a backslash and the quote after it are taken together and
      // don't end the string.
      return lit("\"") && star([&] { return python_esc() || (no([&] { return lit("\""); }) && any()); }) && lit("\"");
    });
  }
  bool python_str_single() {
    return s.rule<A>(Rule::python_str_single, [&] {
      return lit("'") && star([&] { return python_esc() || (no([&] { return lit("'"); }) && any()); }) && lit("'");
    });
  }
  bool python_esc() { return s.silent([&] { return lit("\\") && any(); }); }
  // Recursion depth grows with the nesting of braces. The inner expression may be empty, so "{}"
  // matches.
  bool python_nested_curly() { return s.silent([&] { return lit("{") && python_expr() && lit("}"); }); }
  bool python_other_char() {
    // Refusing both braces forces them to pair up through python_nested_curly and leaves "}}" for
    // the interpolation to close on.
    return s.rule<N>(Rule::python_other_char,
                     [&] { return no([&] { return lit("}"); }) && no([&] { return lit("{"); }) && any(); });
  }

  // ---- fill data
  bool fill_data_pattern() {
    return s.rule<C>(Rule::fill_data_pattern, [&] {
      return s.start_of_input() && fill_data_ws() && (fill_data_destructure() || fill_data_identifier()) &&
             fill_data_ws() && EOI();
    });
  }
  bool fill_data_destructure() {
    return s.rule<N>(Rule::fill_data_destructure, [&] {
      // In "{ a, }" the loop takes the comma, finds no item and gives it back, and the optional
      // comma then takes it.
      return lit("{") && fill_data_ws() && fill_data_item() &&
             star([&] { return fill_data_ws() && lit(",") && fill_data_ws() && fill_data_item(); }) &&
             fill_data_ws() && opt([&] { return lit(","); }) && fill_data_ws() && lit("}");
    });
  }
  bool fill_data_item() {
    return s.rule<N>(Rule::fill_data_item, [&] { return fill_data_rest() || fill_data_field(); });
  }
  bool fill_data_rest() {
    return s.rule<N>(Rule::fill_data_rest, [&] { return lit("**") && fill_data_ws() && fill_data_identifier(); });
  }
  bool fill_data_field() {
    return s.rule<N>(Rule::fill_data_field, [&] {
      // The alias is all or nothing: in "{ a as }" the attempt is undone, and the closing brace
      // then fails on "as".
      return fill_data_identifier() && opt([&] {
               return fill_data_ws_required() && lit("as") && fill_data_ws_required() && fill_data_identifier();
             });
    });
  }
  bool fill_data_identifier() {
    return s.rule<A>(Rule::fill_data_identifier, [&] {
      // The underscore is allowed separately since XID_Start does not contain it.
      return s.character_if([](char32_t c) { return c == U'_' || unicode::is_xid_start(c); }) &&
             star([&] { return s.character_if([](char32_t c) { return c == U'_' || unicode::is_xid_continue(c); }); });
    });
  }
  bool fill_data_ws() { return s.silent([&] { return star([&] { return WHITESPACE(); }); }); }
  bool fill_data_ws_required() { return s.silent([&] { return plus([&] { return WHITESPACE(); }); }); }
};

}  // namespace

std::expected<template_grammar::GrammarTree, template_grammar::GrammarFailure> reference_parse(
    Rule rule, std::string_view text) {
  Reference r(text);
  bool matched = false;
  // Two start rules are run here. For any other rule nothing is tried, and the caller gets the
  // failure of an untouched state.
  switch (rule) {
    case Rule::template_: matched = r.template_(); break;
    case Rule::fill_data_pattern: matched = r.fill_data_pattern(); break;
    default: matched = false; break;
  }
  if (matched) return r.s.take_recognition();
  return std::unexpected(r.s.take_failure());
}

}  // namespace grammar_testing
