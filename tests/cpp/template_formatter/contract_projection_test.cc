/*
 * Checks that two templates compare equal when they differ only in layout that carries no meaning,
 * and unequal otherwise. Template text goes through a helper that builds its projection, which is
 * then compared as a record, as printed text in a one-line and an indented form, or as a compact
 * encoding. The last test ties these together: the encoding must agree with record equality, and
 * the encoder that works straight from a parsed tree must give the same bytes.
 */
#include "template_formatter/contract_projection.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "template_parser/template_parser.h"

namespace template_formatter {
namespace {

// Builds the projection of one template, reading the error message only when the build has failed.
DocumentProjection project(std::string_view text) {
  auto projection = build_contract_projection(text);
  EXPECT_TRUE(projection) << projection.error().message;
  return std::move(*projection);
}

// Gaps surround the items, so a body with no items still has one gap, and a body with one item has
// two.
TEST(ContractProjection, EmptyTextHasOneExactGap) {
  EXPECT_EQ(single_line_text(project("")),
            "DocumentProjection { body: BodyProjection { items: [], gaps: [Exact(\"\")] }, comments: [] }");
  EXPECT_EQ(pretty_text(project("")),
            "DocumentProjection {\n"
            "    body: BodyProjection {\n"
            "        items: [],\n"
            "        gaps: [\n"
            "            Exact(\n"
            "                \"\",\n"
            "            ),\n"
            "        ],\n"
            "    },\n"
            "    comments: [],\n"
            "}");
}

TEST(ContractProjection, RecordsOptionsAndEscapesInBothForms) {
  const DocumentProjection projection = project("<br a=\"q\\\tz\" b>\n");
  // The value holds a backslash followed by a tab, so it prints as a doubled backslash and then an
  // escaped tab. The bare attribute b has neither quote nor value, and the final newline of the
  // source becomes the second gap.
  EXPECT_EQ(single_line_text(projection),
            "DocumentProjection { body: BodyProjection { items: [Node(NodeProjection { start_tag: StartTagProjection "
            "{ name: \"br\", attrs: [AttrProjection { key: \"a\", kind: Static, quote_char: Some('\"'), value: "
            "Exact(\"q\\\\\\tz\") }, AttrProjection { key: \"b\", kind: Static, quote_char: None, value: None }], "
            "item_order: [Attr(\"a\"), Attr(\"b\")], is_self_closing: false }, end_tag: None, body: None })], gaps: "
            "[Exact(\"\"), Exact(\"\\n\")] }, comments: [] }");
  const std::string pretty = pretty_text(projection);
  // Both searches match the end of a longer run of spaces too, so they pin how values break over
  // lines rather than the exact depth: Some opens a block, None stays on its line.
  EXPECT_NE(pretty.find("            quote_char: Some(\n"), std::string::npos) << pretty;
  EXPECT_NE(pretty.find("        end_tag: None,\n"), std::string::npos) << pretty;
}

TEST(ContractProjection, StructuralGapsIgnoreWhitespaceButNotOrder) {
  // Between the div and the p, one space equals two newlines, and line breaks inside a tag do not
  // count either. Inside the span the gap is exact, so one space differs from two.
  EXPECT_EQ(project("<div></div> <p></p>"), project("<div></div>\n\n<p></p>"));
  EXPECT_NE(project("<div a='1' b='2'></div>"), project("<div b='2' a='1'></div>"));
  EXPECT_EQ(project("<div a='1'   b='2'></div>"), project("<div\n a='1' b='2'\n></div>"));
  EXPECT_NE(project("<span> <b></b></span>"), project("<span>  <b></b></span>"));
}

TEST(ContractProjection, PythonProjectionPinsComments) {
  // A comment is recorded as its text, the token before it, a flag and the token after it, joined
  // by bars. Respacing the code leaves the projection equal, but moving the comment to a line of
  // its own does not.
  auto python = project_python("a  # note\n+ b", "template expression");
  ASSERT_TRUE(python);
  ASSERT_EQ(python->comments.size(), 1u);
  EXPECT_EQ(python->comments[0], "note|Some(\"Name:a\")|true|Some(\"Plus:+\")");
  EXPECT_EQ(*python, *project_python("a # note\n  + b", "template expression"));
  EXPECT_NE(*python, *project_python("a\n# note\n+ b", "template expression"));
  auto failed = project_python("a +", "n-for clause");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("Python projection failed for n-for clause: ")) << failed.error().message;
}

// The driver compares projections through their compact forms: over pairs that differ in every
// kind of field (and pairs that do not differ), the forms are equal exactly when the records are.
TEST(ContractProjection, CompactFormsAreEqualExactlyWhenProjectionsAre) {
  // The checks after the pair loop address entries 1 to 4 by index, so new texts belong at the end
  // of the list.
  const std::vector<std::string_view> texts = {
      "",
      "<div></div> <p></p>",
      "<div></div>\n\n<p></p>",
      "<div a='1' b='2'></div>",
      "<div b='2' a='1'></div>",
      "<div a=\"1\" b='2'></div>",
      "<div a=1 b='2'></div>",
      "<div\n a='1' b='2'\n></div>",
      "<span> <b></b></span>",
      "<span>  <b></b></span>",
      "<p>{{ a + b }}</p>",
      "<p>{{ a+b }}</p>",
      "<p>{{ a - b }}</p>",
      "<p>{{ a # note\n }}</p>",
      "<li n-for=\"x in xs\">{{ x }}</li>",
      "<li n-for=\"y in xs\">{{ y }}</li>",
      "<n-card><n-fill name=\"row\" data=\"{a as x, b as y}\">{{ x }}</n-fill></n-card>",
      "<n-card><n-fill name=\"row\" data=\"{a as x, b}\">{{ x }}</n-fill></n-card>",
      "<div n-x=\"<><p>{{ a }}</p></>\"></div>",
      "<div n-x=\"<><p>{{ b }}</p></>\"></div>",
      "<div n-x=\"<>  <p>{{ a }}</p></>\"></div>",
      "<br/>",
      "<br>",
      "<div>{# t #}<p>a</p></div>",
      "<div><!-- c --><p>a</p></div>",
      "<div><p>a</p>{# t #}</div>",
      "<div {# c #} a='1'></div>",
      "<div a='1' {# c #}></div>",
      "<pre> a\n b</pre>",
  };
  std::vector<DocumentProjection> projections;
  for (std::string_view text : texts) projections.push_back(project(text));
  // Walks the ordered pairs, each text with itself included. Comparing the two booleans catches
  // both kinds of error: different records that share a form, and equal records whose forms
  // differ.
  for (std::size_t a = 0; a < texts.size(); ++a) {
    for (std::size_t b = 0; b < texts.size(); ++b) {
      EXPECT_EQ(projections[a] == projections[b],
                encoded_projection(projections[a]) == encoded_projection(projections[b]))
          << texts[a] << " | " << texts[b];
    }
  }
  // Fixes one equal and one unequal pair outright, because the loop would also pass if both
  // comparisons were wrong in the same way.
  EXPECT_EQ(encoded_projection(projections[1]), encoded_projection(projections[2]));
  EXPECT_NE(encoded_projection(projections[3]), encoded_projection(projections[4]));
  // The driver writes the form as it walks the tree, without the records: the same bytes.
  for (std::size_t a = 0; a < texts.size(); ++a) {
    // The tree is parsed afresh here, so the direct encoder shares nothing with the records it is
    // measured against.
    auto tree = template_parser::parse_template_source(texts[a], std::nullopt, nullptr);
    ASSERT_TRUE(tree) << texts[a];
    auto form = encoded_contract_projection(texts[a], *tree);
    ASSERT_TRUE(form) << form.error().message;
    EXPECT_EQ(*form, encoded_projection(projections[a])) << texts[a];
  }
}

}  // namespace
}  // namespace template_formatter
