/*
 * Checks the rewriting of tags: which attribute names may be written, how a tracked attribute's
 * value is read from a tag, and how transform_html adds names to start tags and records the
 * tracked elements. Name lists pass through AttributeNames::check before they go into the
 * settings, and an error in the markup comes back in place of the html.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_transform/tracked_attribute.h"
#include "html_transform/transform.h"

namespace {

using html_transform::AttributeNames;
using html_transform::tracked_attribute_value;

TEST(TrackedAttribute, ReadsOnlyQuotedValuesOfTheFirstOccurrence) {
  EXPECT_EQ(tracked_attribute_value("div id=\"1\"", "id"), "1");
  EXPECT_EQ(tracked_attribute_value("div x = 'a' id\t=\n'2'", "id"), "2");
  EXPECT_EQ(tracked_attribute_value("div x=1 y id=\"3\"", "id"), "3");
  EXPECT_EQ(tracked_attribute_value("div id=\"\"", "id"), "");
  // The first id decides even when it has no quoted value; the later quoted one is not a fallback.
  EXPECT_EQ(tracked_attribute_value("div id=1 id=\"2\"", "id"), std::nullopt);
  EXPECT_EQ(tracked_attribute_value("div id id=\"2\"", "id"), std::nullopt);
  EXPECT_EQ(tracked_attribute_value("div id=\"x", "id"), std::nullopt);
  EXPECT_EQ(tracked_attribute_value("div ID=\"1\"", "id"), std::nullopt);
  EXPECT_EQ(tracked_attribute_value("id=\"1\"", "id"), std::nullopt);  // that is the element name
  EXPECT_EQ(tracked_attribute_value("div =\"1\"", ""), std::nullopt);
  EXPECT_EQ(tracked_attribute_value("div a==\"1\" id='2'", "id"), "2");
}

TEST(TransformHtml, AddsAndTracksInDocumentOrder) {
  const std::vector<std::string_view> root = {"r"};
  const std::vector<std::string_view> all = {"v"};
  html_transform::TransformSettings settings{*AttributeNames::check("root", root),
                                                  *AttributeNames::check("all", all), "id"};
  auto result = html_transform::transform_html("<a id='1'><b id=\"2\"/></a><c id='1'>", settings, true);
  ASSERT_TRUE(result.has_value());
  // Root elements take the root names and then the names for all elements; b is nested and takes
  // only the second list. The end tag of a brings the depth back to the root, so c counts as a
  // root element, and leaving c open is no error.
  EXPECT_EQ(result->html, "<a id='1' r=\"\" v=\"\"><b id=\"2\" v=\"\"/></a><c id='1' r=\"\" v=\"\">");
  ASSERT_EQ(result->captured.size(), 3u);
  EXPECT_EQ(result->captured[0].value, "1");
  EXPECT_EQ(result->captured[1].added, (std::vector<std::string>{"v"}));
  EXPECT_EQ(result->captured[2].added, (std::vector<std::string>{"r", "v"}));
}

TEST(AttributeNames, OnlyNamesThatStayOneNameInATagPass) {
  // The bytes C2 A0 are U+00A0, directly after the refused control range U+0080 to U+009F, so the
  // check has to tell characters apart, not single bytes.
  for (std::string_view name : {"a", "data-x", "n:on-click", "@click", "x.y", "\xC3\xA9", "\xC2\xA0", "[x]", "a&b"}) {
    EXPECT_TRUE(html_transform::is_writable_attribute_name(name)) << name;
  }
  using namespace std::literals;
  // The sv suffix on the last name keeps its NUL; built from a plain pointer, the view would end
  // after "a", which is an accepted name.
  constexpr std::string_view kRefused[] = {""sv, "a b", "a\tb", "\n", "a\fb", "a\rb", "a\"b", "a'b", "a<b", "a>b",
                                           "a/b", "a=b", "a\x01", "\x7F", "a\xC2\x80", "\xC2\x9F", "a\0b"sv};
  for (std::string_view name : kRefused) {
    EXPECT_FALSE(html_transform::is_writable_attribute_name(name)) << name;
  }
  const std::vector<std::string_view> names = {"ok", "a><script>alert(1)</script><b"};
  EXPECT_EQ(AttributeNames::check("root_attributes", names).error(),
            "root_attributes holds an attribute name that cannot be written into a tag: "
            "\"a><script>alert(1)</script><b\" (a name must not be empty or hold whitespace, control characters, "
            "quotes, '<', '>', '/' or '=')");
  EXPECT_EQ(AttributeNames::check("all", {}).value().names().size(), 0u);
}

TEST(TransformHtml, ReportsTheReaderError) {
  html_transform::TransformSettings settings{};
  auto result = html_transform::transform_html("<p>x</q>", settings, true);
  ASSERT_FALSE(result.has_value());
  // Byte 4 is the start of the end tag, after three bytes for the p tag and one for the text.
  EXPECT_EQ(result.error().position, 4u);
}

}  // namespace
