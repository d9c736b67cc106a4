/*
 * Turns template text into a projection, then checks its two printed forms and which edits of the
 * source leave it equal. Spacing between attributes or between block tags does not count, but
 * spacing inside a span and the order of attributes do. Python snippets have a projection of their
 * own, in which a comment is tied to the tokens around it.
 */
#include "nelvo_template_formatter/contract_projection.h"

#include <gtest/gtest.h>

namespace nelvo_template_formatter {
namespace {

DocumentProjection project(std::string_view text) {
  auto projection = build_contract_projection(text);
  EXPECT_TRUE(projection) << projection.error().message;
  return std::move(*projection);
}

TEST(ContractProjection, EmptyTextHasOneExactGap) {
  // Gaps surround the items, so there is one more gap than items: none and one here, one and two
  // in the next test.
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
  // The value of "a" is q, a backslash, a tab and z; it prints with the backslash doubled and the
  // tab as \t. "b" has neither quotes nor a value, so both print as None.
  const DocumentProjection projection = project("<br a=\"q\\\tz\" b>\n");
  EXPECT_EQ(single_line_text(projection),
            "DocumentProjection { body: BodyProjection { items: [Node(NodeProjection { start_tag: StartTagProjection "
            "{ name: \"br\", attrs: [AttrProjection { key: \"a\", kind: Static, quote_char: Some('\"'), value: "
            "Exact(\"q\\\\\\tz\") }, AttrProjection { key: \"b\", kind: Static, quote_char: None, value: None }], "
            "item_order: [Attr(\"a\"), Attr(\"b\")], is_self_closing: false }, end_tag: None, body: None })], gaps: "
            "[Exact(\"\"), Exact(\"\\n\")] }, comments: [] }");
  const std::string pretty = pretty_text(projection);
  EXPECT_NE(pretty.find("            quote_char: Some(\n"), std::string::npos) << pretty;
  EXPECT_NE(pretty.find("        end_tag: None,\n"), std::string::npos) << pretty;
}

TEST(ContractProjection, StructuralGapsIgnoreWhitespaceButNotOrder) {
  EXPECT_EQ(project("<div></div> <p></p>"), project("<div></div>\n\n<p></p>"));
  EXPECT_NE(project("<div a='1' b='2'></div>"), project("<div b='2' a='1'></div>"));
  EXPECT_EQ(project("<div a='1'   b='2'></div>"), project("<div\n a='1' b='2'\n></div>"));
  // One space against two before the <b> counts as a difference here, unlike the space between div
  // and p above.
  EXPECT_NE(project("<span> <b></b></span>"), project("<span>  <b></b></span>"));
}

TEST(ContractProjection, PythonProjectionPinsComments) {
  auto python = project_python("a  # note\n+ b", "template expression");
  ASSERT_TRUE(python);
  ASSERT_EQ(python->comments.size(), 1u);
  // The entry joins the comment's text, the token before it, a flag and the token after it.
  // Different spacing before the comment or before the "+" keeps the projection equal, but moving
  // the comment to its own line changes it, although its neighbours stay the same.
  EXPECT_EQ(python->comments[0], "note|Some(\"Name:a\")|true|Some(\"Plus:+\")");
  EXPECT_EQ(*python, *project_python("a # note\n  + b", "template expression"));
  EXPECT_NE(*python, *project_python("a\n# note\n+ b", "template expression"));
  // The second argument just names the kind of snippet, and the error message repeats it.
  auto failed = project_python("a +", "n-for clause");
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("Python projection failed for n-for clause: ")) << failed.error().message;
}

}  // namespace
}  // namespace nelvo_template_formatter
