/*
 * Checks how mark_html divides a page into segments and placeholders, both given as offsets into
 * the source, and how marked_text then writes one out with the splice text put in at its splice
 * points. Root tags get splice points, nested tags do not, and placeholder elements are cut out of
 * the segments around them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_transform/marker.h"

namespace {

using html_transform::AttributeNames;
using html_transform::mark_html;
using html_transform::marked_text;

TEST(MarkHtml, SplicesRootTagsAndCutsPlaceholders) {
  const std::vector<std::string_view> names = {"a", "b"};
  const std::string splice = splice_text(*AttributeNames::check("root_attributes", names));
  EXPECT_EQ(splice, " a=\"\" b=\"\"");
  const std::string_view html =
      "<div><template n-render-id=\"c1\"></template></div><template n-render-id=\"c2\"> </TEMPLATE>x";
  const auto marked = mark_html(html, std::optional<std::string_view>("n-render-id"));
  ASSERT_EQ(marked.segments.size(), 3u);
  EXPECT_EQ(marked_text(html, splice, marked.segments[0]), "<div a=\"\" b=\"\">");
  EXPECT_EQ(marked_text(html, splice, marked.segments[1]), "</div>");
  EXPECT_EQ(marked_text(html, splice, marked.segments[2]), "x");
  ASSERT_EQ(marked.placeholders.size(), 2u);
  EXPECT_EQ(html.substr(marked.placeholders[0].id_start, 2), "c1");
  EXPECT_EQ(marked_text(html, splice, marked.placeholders[0].html), "<template n-render-id=\"c1\"></template>");
  EXPECT_FALSE(marked.placeholders[0].at_root);
  // The second template stands at the root, so its own start tag takes the splice after the id
  // attribute; the first one sits inside the div and stays as written.
  EXPECT_EQ(marked_text(html, splice, marked.placeholders[1].html),
            "<template n-render-id=\"c2\" a=\"\" b=\"\"> </TEMPLATE>");
  EXPECT_TRUE(marked.placeholders[1].at_root);
}

TEST(MarkHtml, EveryUnitWidthFindsTheSamePlaces) {
  // Flattens the offsets so that results of different unit widths compare as one list. A
  // placeholder's at_root flag and html segment are not part of it.
  const auto places = [](const auto& marked) {
    std::vector<std::size_t> out;
    for (const auto& segment : marked.segments) {
      out.insert(out.end(), {segment.start, segment.end});
      out.insert(out.end(), segment.splice_points.begin(), segment.splice_points.end());
    }
    for (const auto& placeholder : marked.placeholders) {
      out.insert(out.end(), {placeholder.id_start, placeholder.id_end});
    }
    return out;
  };
  // One unit per character in every width: Latin-1 bytes, UTF-16 and UTF-32 units.
  const std::string latin1 = "<P \xE9=1><TEMPLATE Id=\xE9></template><script>\xE9</p></SCRIPT ><b>";
  const std::u16string utf16(latin1.begin(), latin1.end());
  const std::u32string utf32(latin1.begin(), latin1.end());
  const auto bytes = places(mark_html(std::string_view(latin1), std::optional<std::string_view>("id")));
  EXPECT_EQ(places(mark_html(std::u16string_view(utf16), std::optional<std::u16string_view>(u"id"))), bytes);
  EXPECT_EQ(places(mark_html(std::u32string_view(utf32), std::optional<std::u32string_view>(U"id"))), bytes);
  // No placeholder attribute: the template is an ordinary element.
  EXPECT_TRUE(mark_html(std::u16string_view(utf16), std::optional<std::u16string_view>()).placeholders.empty());
}

TEST(MarkHtml, ManyStrayEndTagsKeepCounting) {
  std::string html;
  for (int i = 0; i < 100000; ++i) html += "</p>";
  html += "<i>";
  const auto marked = mark_html(std::string_view(html), std::optional<std::string_view>("id"));
  // The 100000 end tags have nothing to close, yet they count: a depth held at zero would make the
  // i element a root tag and give it a splice point.
  EXPECT_TRUE(marked.segments.front().splice_points.empty());
}

}  // namespace
