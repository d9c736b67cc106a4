/*
 * Checks that marking HTML adds the given attributes to root tags and cuts templates with the id
 * attribute out as placeholders, leaving the text around them as segments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nelvo_html_transform/marker.h"

namespace {

using nelvo_html_transform::AttributeNames;
using nelvo_html_transform::mark_html;

TEST(MarkHtml, SplicesRootTagsAndCutsPlaceholders) {
  const std::vector<std::string_view> names = {"a", "b"};
  const AttributeNames attributes = *AttributeNames::check("root_attributes", names);
  // Two placeholders leave three segments. The first template sits inside the div and gets no
  // attributes; the second is itself a root and gets both. "</TEMPLATE>" closes it despite its
  // case and is kept as written.
  const auto marked = mark_html(
      "<div><template n-render-id=\"c1\"></template></div><template n-render-id=\"c2\"> </TEMPLATE>x", attributes,
      "n-render-id");
  ASSERT_EQ(marked.segments, (std::vector<std::string>{"<div a=\"\" b=\"\">", "</div>", "x"}));
  ASSERT_EQ(marked.placeholders.size(), 2u);
  EXPECT_EQ(marked.placeholders[0].id, "c1");
  EXPECT_EQ(marked.placeholders[0].placeholder_html, "<template n-render-id=\"c1\"></template>");
  EXPECT_TRUE(marked.placeholders[0].added_attributes.empty());
  EXPECT_EQ(marked.placeholders[1].placeholder_html, "<template n-render-id=\"c2\" a=\"\" b=\"\"> </TEMPLATE>");
  EXPECT_EQ(marked.placeholders[1].added_attributes, (std::vector<std::string>{"a", "b"}));
}

TEST(MarkHtml, ManyStrayEndTagsKeepCounting) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "</p>";
  html += "<i>";
  const std::vector<std::string_view> names = {"a"};
  // The text comes back unchanged: after this many unmatched end tags the <i> is not taken for a
  // root, so it gets no "a".
  EXPECT_EQ(mark_html(html, *AttributeNames::check("root_attributes", names), "id").segments.front(), html);
}

}  // namespace
