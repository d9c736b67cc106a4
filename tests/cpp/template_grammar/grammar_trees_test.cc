// Recognitions of the template grammar: the trees and failure reports of the grammar's own
// examples, start rule by start rule.
#include <gtest/gtest.h>

#include "grammar_test_support.h"

namespace {

using grammar_testing::describe;
using template_grammar::Rule;

// A row of the table-driven tests. Both views point at string literals, which live as long as the
// program, so the tables hold no owned memory. A view built from a literal ends at its first NUL
// byte, so a text with an embedded NUL can't be written here this way.
struct Case {
  std::string_view text;
  std::string_view expected;  // the whole dump, or the failure
};

// Gives either the dump of the recognised tree or a "failure at N: expected ..." line. As both
// come back as plain strings, one EXPECT_EQ covers success and failure alike. Numbers in brackets
// are half-open byte ranges: [4,5] covers the single byte at offset 4.
std::string from_template(std::string_view text) { return describe(Rule::template_, text); }

// The single element of a one-element template, without the template / EOI wrapping.
std::string element(std::string_view text) {
  // Parses here instead of going through describe because the nodes are needed, not their printed
  // form.
  const auto result = template_grammar::grammar_parse(Rule::template_, text);
  // A refused text yields the failure report, so a mismatch in a table shows why the parse failed.
  if (!result) return from_template(text);
  const auto children = result->top_level().front().children();
  // One element plus the closing EOI makes two children. The empty template has one child and
  // "a{{b}}" has three; both return a marked string with the full dump, which can't equal an
  // expected element and shows what was found instead.
  if (children.size() != 2) return "not one element: " + from_template(text);
  // The first child is the template_element wrapper; dumping its children leaves the concrete
  // node, such as html_tag, at the front of the expected string.
  return grammar_testing::dump(children.front().children());
}

// Covers the frame around the elements, which the later tables strip off with element(): the
// template node, one template_element per piece and the closing EOI.
TEST(TemplateTrees, WholeTemplates) {
  // Zero elements is a valid template, so the empty text gives a tree with just a zero-width EOI
  // and no failure.
  EXPECT_EQ(from_template(""), "template[0,0](EOI[0,0])");
  EXPECT_EQ(from_template("<!--a-->b"),
            "template[0,9](template_element[0,8](html_comment[0,8](html_comment_content[4,5])) "
            "template_element[8,9](text[8,9]) EOI[9,9])");
  // An interpolation splits a script body in pieces: "a" is html_script_text[8,9], "{{b}}" is
  // template_expression[9,14] and "c" is html_script_text[14,15]. The three together fill
  // html_script_content[8,15].
  EXPECT_EQ(from_template("<script>a{{b}}c</script>"),
            "template[0,24](template_element[0,24](html_text_container[0,24](html_script[0,24]("
            "html_script_start_tag[0,8](html_script_tag_name[1,7]) "
            "html_script_content[8,15](html_script_text[8,9] template_expression[9,14](python_expr[11,12]("
            "python_other_char[11,12])) html_script_text[14,15]) "
            "html_script_end_tag[15,24](html_script_tag_name[17,23])))) EOI[24,24])");
  // Tags do not nest in the grammar: every tag is an element of its own.
  EXPECT_EQ(from_template("<p>x</p>"),
            "template[0,8](template_element[0,3](html_tag[0,3](html_start_tag[0,3](html_tag_name[1,2]))) "
            "template_element[3,4](text[3,4]) "
            "template_element[4,8](html_tag[4,8](html_end_tag[4,8](html_tag_name[6,7]))) EOI[8,8])");
}

// Blocks that are tried before ordinary tags. In "<!-->-->" the opener takes four bytes, so the
// first ">" is content and the closing "-->" starts at 5. A directive or processing instruction is
// a leaf that ends at the first ">". The body of an n-raw block is one leaf too: "{{ x }}{# c #}"
// is html_raw_content[7,21], with no expression or comment nodes in it, while a comment inside the
// end tag does show up, under spacing.
TEST(TemplateTrees, MarkupBlocks) {
  const Case cases[] = {
      {"<!---->", "html_comment[0,7](html_comment_content[4,4])"},
      {"<!-->", "html_directive[0,5]"},  // no "-->" anywhere: a directive whose content is "--"
      {"<!-->-->", "html_comment[0,8](html_comment_content[4,5])"},
      {"<!>", "html_directive[0,3]"},
      {"<?>", "html_processing_instruction[0,3]"},
      {"<?xml ?>", "html_processing_instruction[0,8]"},
      {"<!DOCTYPE html>", "html_directive[0,15]"},
      {"<n-raw></n-raw>",
       "html_raw[0,15](html_raw_start_tag[0,7](html_raw_tag_name[1,6]) html_raw_content[7,7] "
       "html_raw_end_tag[7,15](html_raw_tag_name[9,14]))"},
      {"<n-raw>{{ x }}{# c #}</n-raw >",
       "html_raw[0,30](html_raw_start_tag[0,7](html_raw_tag_name[1,6]) html_raw_content[7,21] "
       "html_raw_end_tag[21,30](html_raw_tag_name[23,28] spacing[28,29]))"},
      {"<n-raw></n-raw{# c #}>",
       "html_raw[0,22](html_raw_start_tag[0,7](html_raw_tag_name[1,6]) html_raw_content[7,7] "
       "html_raw_end_tag[7,22](html_raw_tag_name[9,14] spacing[14,21](template_comment[14,21])))"},
  };
  // The text is streamed because every row shares this one line; without it a failure would not
  // say which row broke.
  for (const Case& c : cases) EXPECT_EQ(element(c.text), c.expected) << c.text;
}

// Fixes where a raw body ends, and that the name is compared byte for byte. Without a matching end
// tag the whole block is given up and its start tag is read again as an html_tag.
TEST(TemplateTrees, RawBlocksDoNotNestAndNeedTheExactName) {
  // The first complete end tag ends the body; the outer end tag is left to html_tag.
  EXPECT_EQ(from_template("<n-raw><n-raw></n-raw></n-raw>"),
            "template[0,30](template_element[0,22](html_raw[0,22](html_raw_start_tag[0,7](html_raw_tag_name[1,6]) "
            "html_raw_content[7,14] html_raw_end_tag[14,22](html_raw_tag_name[16,21]))) "
            "template_element[22,30](html_tag[22,30](html_end_tag[22,30](html_tag_name[24,29]))) EOI[30,30])");
  // An end tag in capitals is no end tag, and a longer name is no raw block.
  EXPECT_EQ(from_template("<n-raw>a</N-RAW>"),
            "template[0,16](template_element[0,7](html_tag[0,7](html_start_tag[0,7](html_tag_name[1,6]))) "
            "template_element[7,8](text[7,8]) "
            "template_element[8,16](html_tag[8,16](html_end_tag[8,16](html_tag_name[10,15]))) EOI[16,16])");
  // After "n-raw" the tag needs spacing, an attribute set off by whitespace, or ">". The "x" is
  // none of these, so html_raw gives way to html_tag, whose name takes all six letters and signs,
  // [1,7].
  EXPECT_EQ(element("<n-rawx>"), "html_tag[0,8](html_start_tag[0,8](html_tag_name[1,7]))");
}

// In script, style, textarea and title, interpolations and comments get nodes of their own and the
// remaining runs become text nodes. Each body ends at a complete end tag of its own element.
TEST(TemplateTrees, RawTextElements) {
  // The content node is present even for an empty body, as the zero-width
  // html_script_content[8,8], so its position among the children stays the same.
  EXPECT_EQ(element("<script></script>"),
            "html_text_container[0,17](html_script[0,17](html_script_start_tag[0,8](html_script_tag_name[1,7]) "
            "html_script_content[8,8] html_script_end_tag[8,17](html_script_tag_name[10,16])))");
  // These names ignore ASCII case, and the two tags may differ in it, unlike n-raw.
  EXPECT_EQ(element("<STYLE>x</style>"),
            "html_text_container[0,16](html_style[0,16](html_style_start_tag[0,7](html_style_tag_name[1,6]) "
            "html_style_content[7,8](html_style_text[7,8]) html_style_end_tag[8,16](html_style_tag_name[10,15])))");
  // A style end tag inside a script body is body text; an end tag in an interpolation is too.
  EXPECT_EQ(element("<script></style>{{ '</script>' }}</SCRIPT >"),
            "html_text_container[0,43](html_script[0,43](html_script_start_tag[0,8](html_script_tag_name[1,7]) "
            "html_script_content[8,33](html_script_text[8,16] template_expression[16,33](python_expr[19,31]("
            "python_str_single[19,30] python_other_char[30,31]))) "
            "html_script_end_tag[33,43](html_script_tag_name[35,41] spacing[41,42])))");
  // The same comment syntax lands in two places: inside the body it is a direct child of the
  // content, and inside the end tag it is wrapped in spacing.
  EXPECT_EQ(element("<title>{# t #}</title{# x #}>"),
            "html_text_container[0,29](html_title[0,29](html_title_start_tag[0,7](html_title_tag_name[1,6]) "
            "html_title_content[7,14](template_comment[7,14]) "
            "html_title_end_tag[14,29](html_title_tag_name[16,21] spacing[21,28](template_comment[21,28]))))");
  // A "</textarea" followed by more letters is body text.
  EXPECT_EQ(element("<textarea></textareax></textarea>"),
            "html_text_container[0,33](html_textarea[0,33](html_textarea_start_tag[0,10]("
            "html_textarea_tag_name[1,9]) html_textarea_content[10,22](html_textarea_text[10,22]) "
            "html_textarea_end_tag[22,33](html_textarea_tag_name[24,32])))");
}

// When one part of a raw-text element fails, the parser goes back to its "<" and tries html_tag.
// What follows the start tag must then stand as ordinary template text or the whole parse fails.
TEST(TemplateTrees, RawTextElementsThatFailFallBackToTags) {
  // No end tag, an unclosed "{{" in the body, a self-closing form, a longer name.
  EXPECT_EQ(from_template("<script>a"),
            "template[0,9](template_element[0,8](html_tag[0,8](html_start_tag[0,8](html_tag_name[1,7]))) "
            "template_element[8,9](text[8,9]) EOI[9,9])");
  // Offset 22 is the end of the text. The open expression swallows "</script>" as single
  // characters and runs out of input. The fallback reads "<script>" as a plain tag, but text may
  // not start at "{{", so nothing takes the rest. The report keeps the furthest point reached, not
  // the place of the "{{".
  EXPECT_EQ(describe(Rule::template_, "<script>{{ x </script>"),
            "failure at 22: expected python_comment, python_str_triple_double, python_str_triple_single, "
            "python_str_double, python_str_single, or python_other_char");
  // The script start tag wants ">" where "/" stands, so no body is opened and the text needs no
  // end tag.
  EXPECT_EQ(element("<script/>"), "html_tag[0,9](html_self_closing_tag[0,9](html_tag_name[1,7]))");
  // As with "<n-rawx>", the extra letter stops the special name from matching and the general tag
  // name takes the whole word.
  EXPECT_EQ(element("<scripts>"), "html_tag[0,9](html_start_tag[0,9](html_tag_name[1,8]))");
}

// Shows how characters are shared out inside a tag. An unquoted value may hold "/", so "<a
// href=/x/>" is a start tag with the value "/x/" and not a self-closing one. Braces mean nothing
// special here: "{{attrs}}" is an attribute name, and "<p a={{ x }}>" breaks at its blanks into
// the value "{{" and two more attributes, "x" and "}}". "#n-" marks a meta attribute, so "#nkey"
// stays an ordinary name. Form feed is not whitespace, so it is part of the name in the last row.
TEST(TemplateTrees, TagsAndAttributes) {
  const Case cases[] = {
      {"<div>", "html_tag[0,5](html_start_tag[0,5](html_tag_name[1,4]))"},
      {"<br/>", "html_tag[0,5](html_self_closing_tag[0,5](html_tag_name[1,3]))"},
      {"<br\n/>", "html_tag[0,6](html_self_closing_tag[0,6](html_tag_name[1,3] spacing[3,4]))"},
      {"<a href=/x/>",
       "html_tag[0,12](html_start_tag[0,12](html_tag_name[1,2] spacing_with_whitespace[2,3] "
       "html_attribute[3,11](html_attribute_name[3,7] html_attribute_value[7,11](unquoted_value[8,11]))))"},
      {"<div a b>",
       "html_tag[0,9](html_start_tag[0,9](html_tag_name[1,4] spacing_with_whitespace[4,5] "
       "html_attribute[5,6](html_attribute_name[5,6]) spacing_with_whitespace[6,7] "
       "html_attribute[7,8](html_attribute_name[7,8])))"},
      {"<div a = 'x'>",
       "html_tag[0,13](html_start_tag[0,13](html_tag_name[1,4] spacing_with_whitespace[4,5] "
       "html_attribute[5,12](html_attribute_name[5,6] html_attribute_value[6,12](single_quoted_value[9,12]))))"},
      {"<i a=\"\">",
       "html_tag[0,8](html_start_tag[0,8](html_tag_name[1,2] spacing_with_whitespace[2,3] "
       "html_attribute[3,7](html_attribute_name[3,4] html_attribute_value[4,7](double_quoted_value[5,7]))))"},
      {"<div {# c #} a>",
       "html_tag[0,15](html_start_tag[0,15](html_tag_name[1,4] spacing_with_whitespace[4,13]("
       "template_comment[5,12]) html_attribute[13,14](html_attribute_name[13,14])))"},
      {"<div{# c #} a>",
       "html_tag[0,14](html_start_tag[0,14](html_tag_name[1,4] spacing_with_whitespace[4,12]("
       "template_comment[4,11]) html_attribute[12,13](html_attribute_name[12,13])))"},
      {"<div a{# c #}>",
       "html_tag[0,14](html_start_tag[0,14](html_tag_name[1,4] spacing_with_whitespace[4,5] "
       "html_attribute[5,6](html_attribute_name[5,6]) spacing[6,13](template_comment[6,13])))"},
      {"<div {# c #}>",
       "html_tag[0,13](html_start_tag[0,13](html_tag_name[1,4] spacing[4,5] spacing[5,12](template_comment[5,12])))"},
      {"<p #n-key=x #nkey>",
       "html_tag[0,18](html_start_tag[0,18](html_tag_name[1,2] spacing_with_whitespace[2,3] "
       "html_attribute[3,11](html_meta_attribute_name[3,9] html_attribute_value[9,11](unquoted_value[10,11])) "
       "spacing_with_whitespace[11,12] html_attribute[12,17](html_attribute_name[12,17])))"},
      {"</div a>",
       "html_tag[0,8](html_end_tag[0,8](html_tag_name[2,5] spacing_with_whitespace[5,6] "
       "html_attribute[6,7](html_attribute_name[6,7])))"},
      {"<div {{attrs}}>",
       "html_tag[0,15](html_start_tag[0,15](html_tag_name[1,4] spacing_with_whitespace[4,5] "
       "html_attribute[5,14](html_attribute_name[5,14])))"},
      {"<p a={{ x }}>",
       "html_tag[0,13](html_start_tag[0,13](html_tag_name[1,2] spacing_with_whitespace[2,3] "
       "html_attribute[3,7](html_attribute_name[3,4] html_attribute_value[4,7](unquoted_value[5,7])) "
       "spacing_with_whitespace[7,8] html_attribute[8,9](html_attribute_name[8,9]) "
       "spacing_with_whitespace[9,10] html_attribute[10,12](html_attribute_name[10,12])))"},
      {"<a=b>", "html_tag[0,5](html_start_tag[0,5](html_tag_name[1,4]))"},
      {"<a<b>", "html_tag[0,5](html_start_tag[0,5](html_tag_name[1,4]))"},
      {"<a\fb>", "html_tag[0,5](html_start_tag[0,5](html_tag_name[1,4]))"},
  };
  // A row with more than one element also fails here, because element() then returns its marked
  // string.
  for (const Case& c : cases) EXPECT_EQ(element(c.text), c.expected) << c.text;
}

// A "<" followed by an ASCII letter, "/", "!" or "?" can't be text. So a broken tag of that shape
// fails the whole template, while "<" before anything else is harmless text.
TEST(TemplateTrees, MalformedTagsAreRefusedOrText) {
  // A digit or a blank after "<" opens no tag, so text takes the entire input.
  EXPECT_EQ(element("<1a>"), "text[0,4]");
  EXPECT_EQ(element("< div>"), "text[0,6]");
  // Each of these gets past "<" and then breaks one rule: a name right after "</", ">" right after
  // "/", whitespace between attributes, at least one character of value after "=", whitespace and
  // not just a comment before an attribute, and a closing quote.
  for (std::string_view text : {"</ div>", "<br/ >", "<div a='x'b='y'>", "<div a=>", "<div a= >", "<div{# c #}a>",
                                "<div a='x>"}) {
    // Checks the prefix alone, so these rows pin the refusal and leave the position and the
    // expected rules open.
    EXPECT_TRUE(from_template(text).starts_with("failure at ")) << text << ": " << from_template(text);
  }
}

// Blanks after "{{" are skipped before python_expr begins, but those before "}}" belong to it as
// python_other_char: "{{ x }}" has the expression [3,5]. Strings hide a "}}" inside them, whereas
// a comment ends before it. A quote without a partner falls back to single characters. A nested
// pair of braces has no node of its own and shows as an inner python_expr that covers what lies
// between them, so {'a': 1} gives [4,10].
TEST(TemplateTrees, Interpolations) {
  const Case cases[] = {
      {"{{x}}", "template_expression[0,5](python_expr[2,3](python_other_char[2,3]))"},
      {"{{ x }}", "template_expression[0,7](python_expr[3,5](python_other_char[3,4] python_other_char[4,5]))"},
      {"{{}}", "template_expression[0,4](python_expr[2,2])"},
      {"{{   }}", "template_expression[0,7](python_expr[5,5])"},
      {"{{ {'a': 1} }}",
       "template_expression[0,14](python_expr[3,12](python_expr[4,10](python_str_single[4,7] "
       "python_other_char[7,8] python_other_char[8,9] python_other_char[9,10]) python_other_char[11,12]))"},
      {"{{{ x }}}",
       "template_expression[0,9](python_expr[2,7](python_expr[3,6](python_other_char[3,4] python_other_char[4,5] "
       "python_other_char[5,6])))"},
      {"{{ 'it }}",
       "template_expression[0,9](python_expr[3,7](python_other_char[3,4] python_other_char[4,5] "
       "python_other_char[5,6] python_other_char[6,7]))"},
      {"{{ 'a }} b' }}",
       "template_expression[0,14](python_expr[3,12](python_str_single[3,11] python_other_char[11,12]))"},
      {"{{ x # note }}", "template_expression[0,14](python_expr[3,12](python_other_char[3,4] "
                         "python_other_char[4,5] python_comment[5,12]))"},
      {"{{ '}}' }}", "template_expression[0,10](python_expr[3,8](python_str_single[3,7] python_other_char[7,8]))"},
      {"{{ \"a\\\"b\" }}", "template_expression[0,12](python_expr[3,10](python_str_double[3,9] python_other_char[9,10]))"},
      {"{{ \"\"\"a\"\"\" }}",
       "template_expression[0,13](python_expr[3,11](python_str_triple_double[3,10] python_other_char[10,11]))"},
      {"{{ '''a''' }}",
       "template_expression[0,13](python_expr[3,11](python_str_triple_single[3,10] python_other_char[10,11]))"},
      {"{{ #a\nb }}",
       "template_expression[0,10](python_expr[3,8](python_comment[3,5] python_other_char[5,6] "
       "python_other_char[6,7] python_other_char[7,8]))"},
  };
  // Whitespace counts in these rows: a blank inside an expression is a node, so reformatting a
  // text changes its expected dump.
  for (const Case& c : cases) EXPECT_EQ(element(c.text), c.expected) << c.text;
  // A lone "}" can't be part of an expression, so the first "}}" closes it and the third brace is
  // left over as text.
  EXPECT_EQ(from_template("{{ x }}}"),
            "template[0,8](template_element[0,7](template_expression[0,7](python_expr[3,5](python_other_char[3,4] "
            "python_other_char[4,5]))) template_element[7,8](text[7,8]) EOI[8,8])");
}

// A comment ends at the first "#}", so an inner "{#" opens nothing. Closing marks without an
// opener are plain text.
TEST(TemplateTrees, CommentsAndText) {
  EXPECT_EQ(element("{# a #}"), "template_comment[0,7]");
  EXPECT_EQ(from_template("{# a {# b #} c #}"),
            "template[0,17](template_element[0,12](template_comment[0,12]) template_element[12,17](text[12,17]) "
            "EOI[17,17])");
  // None of these may split into several nodes. The row with "\xC3\xA9" has a letter outside ASCII
  // after "<", which opens no tag; its size is 4 because offsets count bytes, not characters.
  for (std::string_view text : {"a < b", "a <", "x {y} z", "a }} b", "a #} b", "a --> b", "<\xC3\xA9>", "a <=b"}) {
    EXPECT_EQ(element(text), "text[0," + std::to_string(text.size()) + "]") << text;
  }
  // "a " is text; "<b" at the end is neither a tag nor text.
  EXPECT_EQ(from_template("a <b"), "failure at 4: expected template_comment");
}

// Guards a property that the full dumps show just by example: a recognised template consumes its
// whole input and says so with a last, empty node at the end.
TEST(TemplateTrees, EveryRecognitionEndsWithEoi) {
  for (std::string_view text : {"a", "<p>", "{{ x }}", "<!-- c -->\n", "<script>x</script>"}) {
    const auto result = template_grammar::grammar_parse(Rule::template_, text);
    // An ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(result) << text;
    const auto top = result->top_level();
    ASSERT_EQ(top.size(), 1u);
    // Starts at the template node itself, so if it had no children the rule check below would fail
    // instead of reading a missing node.
    template_grammar::GrammarNode last = top.front();
    for (const auto child : top.front().children()) last = child;
    EXPECT_EQ(last.rule(), Rule::EOI);
    // Start and end are both the text's size: EOI takes no bytes. For "a" it is [1,1].
    EXPECT_EQ(last.start(), text.size());
    EXPECT_EQ(last.end(), text.size());
  }
}

// A report gives the furthest offset at which rules failed and names the rules tried there; a
// missing literal such as ">" is not named. In "{{ x { }}" the inner "{" pairs with the first "}"
// at 7, so the failure is at 8, where a single "}" is left and the expression rules find nothing
// to take.
TEST(TemplateFailures, ReportsOfTheGrammarsExamples) {
  const Case cases[] = {
      {"<!",
       "failure at 1: expected html_raw_tag_name, html_script_tag_name, html_style_tag_name, "
       "html_textarea_tag_name, html_title_tag_name, or html_tag_name"},
      {"{{ x }",
       "failure at 5: expected python_comment, python_str_triple_double, python_str_triple_single, "
       "python_str_double, python_str_single, or python_other_char"},
      {"{{ a",
       "failure at 4: expected python_comment, python_str_triple_double, python_str_triple_single, "
       "python_str_double, python_str_single, or python_other_char"},
      {"{{ x { }}",
       "failure at 8: expected python_comment, python_str_triple_double, python_str_triple_single, "
       "python_str_double, python_str_single, or python_other_char"},
      // Everything fails at 0, where the many records inside the template make way for it.
      {"{# a", "failure at 0: expected template"},
      {"a <! b",
       "failure at 3: expected html_raw_tag_name, html_script_tag_name, html_style_tag_name, "
       "html_textarea_tag_name, html_title_tag_name, or html_tag_name"},
  };
  // The order and wording of the rule names are compared too, so a change in the order in which
  // rules are tried can show up here without any change in the trees.
  for (const Case& c : cases) EXPECT_EQ(from_template(c.text), c.expected) << c.text;
}

// Blanks leave no nodes but do shift the offsets: " item " is a pattern [0,6] with the identifier
// [1,5]. The word "as" is not reserved, so in "{ as as as }" the first and last are identifiers at
// [2,4] and [8,10] and the middle one is the keyword. Offsets are bytes, hence [0,2] for the one
// letter in the last row.
TEST(FillDataPatterns, AcceptedShapes) {
  const Case cases[] = {
      {"item", "fill_data_pattern[0,4](fill_data_identifier[0,4] EOI[4,4])"},
      {" item ", "fill_data_pattern[0,6](fill_data_identifier[1,5] EOI[6,6])"},
      {"{ a, b as c, **rest }",
       "fill_data_pattern[0,21](fill_data_destructure[0,21](fill_data_item[2,3](fill_data_field[2,3]("
       "fill_data_identifier[2,3])) fill_data_item[5,11](fill_data_field[5,11](fill_data_identifier[5,6] "
       "fill_data_identifier[10,11])) fill_data_item[13,19](fill_data_rest[13,19](fill_data_identifier[15,19]))) "
       "EOI[21,21])"},
      {"{a,b}",
       "fill_data_pattern[0,5](fill_data_destructure[0,5](fill_data_item[1,2](fill_data_field[1,2]("
       "fill_data_identifier[1,2])) fill_data_item[3,4](fill_data_field[3,4](fill_data_identifier[3,4])))"
       " EOI[5,5])"},
      {"{ a, }",
       "fill_data_pattern[0,6](fill_data_destructure[0,6](fill_data_item[2,3](fill_data_field[2,3]("
       "fill_data_identifier[2,3]))) EOI[6,6])"},
      {"{ ** rest }",
       "fill_data_pattern[0,11](fill_data_destructure[0,11](fill_data_item[2,9](fill_data_rest[2,9]("
       "fill_data_identifier[5,9]))) EOI[11,11])"},
      {"{ as as as }",
       "fill_data_pattern[0,12](fill_data_destructure[0,12](fill_data_item[2,10](fill_data_field[2,10]("
       "fill_data_identifier[2,4] fill_data_identifier[8,10]))) EOI[12,12])"},
      {"_1", "fill_data_pattern[0,2](fill_data_identifier[0,2] EOI[2,2])"},
      {"\xC3\xA9", "fill_data_pattern[0,2](fill_data_identifier[0,2] EOI[2,2])"},
  };
  // Calls describe directly, since from_template is bound to the template rule.
  for (const Case& c : cases) EXPECT_EQ(describe(Rule::fill_data_pattern, c.text), c.expected) << c.text;
  // Checks acceptance without the tree. The grammar sets no limit on the number or place of "**"
  // items: two of them, or one before a plain item, are recognised, so code that reads the tree
  // must expect both.
  for (std::string_view text : {"{a as b}", "{ a , b }", "{\n a,\n b\n}", "{ **a, **b }", "{ **a, b }", "{ as }", "_"}) {
    EXPECT_TRUE(template_grammar::grammar_parse(Rule::fill_data_pattern, text)) << text;
  }
}

// At least one item is needed, commas must stand between items with at most one at the end, and
// "as" must be lower case with whitespace on both sides. "{ aas b }" is refused because the
// identifier takes "aas" whole.
TEST(FillDataPatterns, RefusedShapes) {
  for (std::string_view text : {"{ a,, }", "{ , a }", "{}", "{ * *rest }", "{ a as }", "{ a as b as c }",
                                "{ aas b }", "{ a AS b }", "{ a-b }", "{ a.b }", "{ 1a }", "{ a: b }", "a b",
                                "{ a } x", "", "{\fa }"}) {
    EXPECT_FALSE(template_grammar::grammar_parse(Rule::fill_data_pattern, text)) << text;
  }
  // The blank after "a" is skipped before the end is checked, which puts the failure at 2 and not
  // at 1.
  EXPECT_EQ(describe(Rule::fill_data_pattern, "a b"), "failure at 2: expected EOI");
  // With no input everything fails at 0, and the report names the start rule in place of the rules
  // inside it.
  EXPECT_EQ(describe(Rule::fill_data_pattern, ""), "failure at 0: expected fill_data_pattern");
}

// Any rule can be the start rule. Those that don't end in EOI succeed on a prefix and leave the
// rest unread, so success here doesn't mean the whole text was consumed.
TEST(OtherStartRules, RulesCanBeRecognisedOnTheirOwn) {
  EXPECT_EQ(describe(Rule::python_expr, "a{b}"),
            "python_expr[0,4](python_other_char[0,1] python_expr[2,3](python_other_char[2,3]))");
  // This rule leaves no node for itself, so the dump begins with the expression between the
  // braces.
  EXPECT_EQ(describe(Rule::python_nested_curly, "{x}"), "python_expr[1,2](python_other_char[1,2])");
  // The body stops before its own end tag, at 6 of 15 bytes, and this still counts as a match.
  EXPECT_EQ(describe(Rule::html_script_content, "a{{b}}</script>"),
            "html_script_content[0,6](html_script_text[0,1] template_expression[1,6](python_expr[3,4]("
            "python_other_char[3,4])))");
  EXPECT_EQ(describe(Rule::text, "ab<p>"), "text[0,2]");
  // An empty dump is a success here: the rule matched but records no node. A failure would give a
  // "failure at" line.
  EXPECT_EQ(describe(Rule::WHITESPACE, " "), "");
  EXPECT_EQ(describe(Rule::html_style_tag_name, "STYLE"), "html_style_tag_name[0,5]");
  EXPECT_EQ(describe(Rule::python_esc, "\\\""), "");
  // A rule that records no node isn't named in a report either, so with nothing else tried the
  // list is empty and the generic wording appears.
  EXPECT_EQ(describe(Rule::fill_data_ws_required, "x"), "failure at 0: unknown parsing error");
}

// The enumerator template_ has its underscore because "template" is a C++ keyword; the printed
// name, which dumps and failure reports use, goes without it.
TEST(RuleNames, DebugNamesOfTheEnds) {
  EXPECT_EQ(template_grammar::rule_debug_name(Rule::EOI), "EOI");
  EXPECT_EQ(template_grammar::rule_debug_name(Rule::template_), "template");
  EXPECT_EQ(template_grammar::rule_debug_name(Rule::WHITESPACE), "WHITESPACE");
}

}  // namespace
