/*
 * Checks how the gaps around a start tag's attributes are laid out, either on one line or with
 * each attribute on its own line. Every case parses a source, describes its first element in a
 * StartTagLayout, lets layout_start_tag record edits, then sorts and applies them and compares the
 * whole text. The cases pin down the limits at which a tag breaks, counted in characters from the
 * tag's column, and the indentation used after a break.
 */
#include "template_formatter/start_tag_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "template_formatter/tree_access.h"
#include "test_support.h"

namespace template_formatter {
namespace {

using template_tree::Node;

// The layout of the first element's start tag, at column `indent`, as the source model records it.
StartTagLayout layout_of_first_element(const template_tree::Template& tree, std::uint64_t indent) {
  // Some sources begin with indentation, which parses as a text item, so the first node is
  // searched for. The source must contain an element, since the result is dereferenced without a
  // check.
  const auto first = std::ranges::find_if(tree.elements, [](const auto& e) { return std::holds_alternative<Node>(e.payload); });
  const Node& node = std::get<Node>(first->payload);
  const auto& tag = node.start_tag();
  StartTagLayout layout;
  for (const auto& attr : tag.attrs) {
    AttributeLayout item{.span = token_span(attr.token), .name = token_span(attr.key)};
    if (attr.value) {
      item.kind = AttributeLayout::Kind::Assigned;
      item.value = token_span(*attr.value);
    }
    layout.attributes.push_back(item);
  }
  for (const auto& comment : tag.comments) {
    layout.attributes.push_back(AttributeLayout{.kind = AttributeLayout::Kind::Other, .span = token_span(comment.token)});
  }
  // Comments were appended after all attributes, but gaps lie between neighbours in the source, so
  // both have to be put in source order. In `<div {# c #}   a>` the comment comes first.
  std::ranges::stable_sort(layout.attributes, {}, [](const AttributeLayout& a) { return a.span.start; });
  const ByteRange span = token_span(tag.token);
  layout.tag_start = span.start;
  layout.tag_end = layout.close_end = span.end;
  // The closing delimiter is `/>` or `>`, two bytes or one. Any blank before it belongs to the gap
  // that may be removed, as in `<br >`.
  layout.close_start = span.end - (tag.is_self_closing ? 2 : 1);
  layout.name_start = token_span(tag.name).start;
  layout.name_end = token_span(tag.name).end;
  layout.indent = indent;
  // An end tag that follows at once stays on the same line, so it counts toward the width. With
  // any content between them, even a blank, no trailing range is set.
  if (const auto* end_tag = end_tag_of(node); end_tag != nullptr && token_span(end_tag->token).start == span.end) {
    layout.trailing_range = token_span(end_tag->token);
  }
  return layout;
}

// The last two members have defaults, so that most cases can leave them out.
struct LayoutCase {
  std::string name;
  std::string source;
  // The column at which the tag starts. Unless line_indent is set, it is also the base for the
  // indentation of broken attributes.
  std::uint64_t indent;
  std::string expected;
  std::vector<ProtectedRange> protected_ranges = {};
  std::optional<std::uint64_t> line_indent = {};  // for a tag that does not begin its line
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class LayoutStartTag : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutStartTag, LaysOutTheAttributeGaps) {
  const LayoutCase& c = GetParam();
  const auto tree = testing::parse(c.source);
  std::vector<SourceEdit> edits;
  StartTagLayout layout = layout_of_first_element(tree, c.indent);
  layout.line_indent = c.line_indent;
  // The same protected ranges go to both calls: here they make edits that touch them disappear,
  // while apply_edits would refuse the whole list if one got through.
  ASSERT_TRUE(layout_start_tag(c.source, c.protected_ranges, edits, "\n", layout));
  sort_edits(edits);
  const auto applied = apply_edits(c.source, edits, c.protected_ranges);
  ASSERT_TRUE(applied) << testing::describe(applied.error());
  EXPECT_EQ(*applied, c.expected);
}

// Repeats a unit, not a byte: 80 copies of the two-byte character are 80 columns but 160 bytes, so
// a width measured in bytes would break tags that fit.
std::string chars(std::size_t count, std::string_view unit = "a") {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// An attribute of `count` characters, some of them two bytes long.
std::string attribute(std::size_t count) { return "x=\"" + chars(count - 4, "\xC3\xA9") + "\""; }

// A tag breaks when its line would pass 100 characters, when one of several attributes has more
// than 50, or when a value contains a line break. A lone attribute of 60 therefore stays, and one
// of 200 breaks. After a break, attributes stand two columns deeper than the base and the
// delimiter stands at the base: with base 2 they go to columns 4 and 2. Without the protected gap,
// the attribute `x` shrinks from 51 to 48 characters and the tag stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutStartTag,
    ::testing::Values(
        LayoutCase{"blanks", "<div   class=\"a\"    id=\"b\" ></div>", 0, "<div class=\"a\" id=\"b\"></div>"},
        LayoutCase{"no_attributes", "<br >", 0, "<br>"},
        LayoutCase{"no_attributes_self_closing", "<br\n />", 0, "<br/>"},
        LayoutCase{"self_closing", "<input  type=\"text\" />", 0, "<input type=\"text\"/>"},
        LayoutCase{"spaced_equals", "<div class = \"a\"\tid\n=\n'b'>.</div>", 0, "<div class=\"a\" id='b'>.</div>"},
        LayoutCase{"plain_attribute", "<input  disabled\n>", 0, "<input disabled>"},
        // 4 + "<div" + " " + 84 + ">" + "</div>" = 100, at a column of 4.
        LayoutCase{"width_100", "    <div " + attribute(84) + "></div>", 4, "    <div " + attribute(84) + "></div>"},
        LayoutCase{"width_101", "    <div " + attribute(85) + "></div>", 4,
                   "    <div\n      " + attribute(85) + "\n    ></div>"},
        LayoutCase{"long_attribute_of_two", "<div a " + attribute(51) + "> </div>", 2,
                   "<div\n    a\n    " + attribute(51) + "\n  > </div>"},
        LayoutCase{"attribute_of_50_of_two", "<div a " + attribute(50) + "></div>", 0, "<div a " + attribute(50) + "></div>"},
        LayoutCase{"single_long_attribute", "<div " + attribute(60) + "></div>", 0, "<div " + attribute(60) + "></div>"},
        LayoutCase{"single_attribute_too_wide", "<div " + attribute(200) + "></div>", 0,
                   "<div\n  " + attribute(200) + "\n></div>"},
        LayoutCase{"value_with_line_break", "<div title=\"a\r\nb\"></div>", 0, "<div\n  title=\"a\r\nb\"\n></div>"},
        LayoutCase{"comment_in_tag", "<div {# c #}   a></div>", 0, "<div {# c #} a></div>"},
        // The gap between `x` and its value is protected: kept, and measured as written, the
        // attribute has 51 characters and breaks the tag.
        LayoutCase{"protected_name_gap", "<div a x =  \"" + chars(44) + "\"></div>", 0,
                   "<div\n  a\n  x =  \"" + chars(44) + "\"\n></div>", {{8, 11, false}}},
        LayoutCase{"unprotected_name_gap", "<div a x =  \"" + chars(44) + "\"></div>", 0, "<div a x=\"" + chars(44) + "\"></div>"},
        LayoutCase{"protected_tag", "<div   a =\"1\"  b></div>", 0, "<div   a =\"1\"  b></div>", {{4, 16, false}}},
        // The same tag at column 10 of a line indented by 2: its width counts from its column, its
        // attributes and delimiter go from the line's indentation.
        LayoutCase{"mid_line_width_100", "<div " + attribute(78) + "></div>", 10, "<div " + attribute(78) + "></div>", {}, 2},
        LayoutCase{"mid_line_width_101", "<div " + attribute(79) + "></div>", 10,
                   "<div\n    " + attribute(79) + "\n  ></div>", {}, 2},
        LayoutCase{"mid_line_long_attribute_of_two", "<div a " + attribute(51) + "> </div>", 40,
                   "<div\n      a\n      " + attribute(51) + "\n    > </div>", {}, 4}));

TEST(LayoutStartTag, RefusesASpanOffTheText) {
  const std::string text = "<p a=\"\xC3\xA9\">";
  // The character in the value takes bytes 6 and 7, so a value ending at 7 cuts it in half, while
  // the other spans are on boundaries.
  StartTagLayout layout{.attributes = {{.kind = AttributeLayout::Kind::Assigned, .span = {3, 9}, .name = {3, 4}, .value = {5, 7}}},
                        .tag_start = 0, .tag_end = 10, .name_start = 1, .name_end = 2, .close_start = 9, .close_end = 10};
  std::vector<SourceEdit> edits;
  const auto laid_out = layout_start_tag(text, {}, edits, "\n", layout);
  ASSERT_FALSE(laid_out);
  EXPECT_EQ(testing::describe(laid_out.error()),
            "nelvo.format.invariant: formatter source span is not on UTF-8 boundaries @5..7");
  // A refusal must leave no edits behind in the caller's list.
  EXPECT_TRUE(edits.empty());
}

}  // namespace
}  // namespace template_formatter
