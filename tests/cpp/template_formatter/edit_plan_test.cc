/*
 * Checks how comments are told apart by their first bytes, and how the markup comments of a plan
 * are listed in a stable order. The second test classifies its comments with the function the
 * first one covers, so a failure there can show up in both.
 */
#include "template_formatter/edit_plan.h"

#include <gtest/gtest.h>

namespace template_formatter {
namespace {

// Only the opening is looked at: an unclosed comment still counts, while one character short of an
// opening, or empty text, falls to Python.
TEST(ClassifyComment, ByItsOpeningDelimiter) {
  EXPECT_EQ(classify_comment("{#"), CommentProjectionKind::Template);
  EXPECT_EQ(classify_comment("{# x #}"), CommentProjectionKind::Template);
  EXPECT_EQ(classify_comment("<!---->"), CommentProjectionKind::Html);
  EXPECT_EQ(classify_comment("<!--"), CommentProjectionKind::Html);
  EXPECT_EQ(classify_comment("<!-"), CommentProjectionKind::Python);
  EXPECT_EQ(classify_comment("{"), CommentProjectionKind::Python);
  EXPECT_EQ(classify_comment("# note"), CommentProjectionKind::Python);
  EXPECT_EQ(classify_comment(""), CommentProjectionKind::Python);
}

TEST(MarkupCommentInventory, SortsByKindThenBytesAndLeavesOutPythonComments) {
  EditPlan plan;
  const auto add = [&](std::uint64_t start, std::string content) {
    const CommentProjectionKind kind = classify_comment(content);
    // The end is taken before the content is moved into the entry, since the string's size cannot
    // be relied on afterwards. The distinct start offsets keep both copies of the same comment, as
    // try_emplace would drop an entry with an equal key.
    const std::uint64_t end = start + content.size();
    plan.comments.try_emplace(CommentKey{start, end, kind}, CommentEntry{.content = std::move(content), .kind = kind});
  };
  add(0, "<!-- b -->");
  add(20, "{# b #}");
  add(40, "# python");
  add(60, "{# b #}");
  add(80, "{# \xC3\xA9 #}");
  add(100, "{# a #}");
  add(120, "{# a");
  add(140, "<!-- a -->");
  // Template comments come before HTML ones whatever their offsets. A prefix sorts before the
  // longer text, and the byte 0xC3 sorts after the letter b, so bytes compare as unsigned.
  const std::vector<MarkupComment> expected = {
      {CommentProjectionKind::Template, "{# a"},          {CommentProjectionKind::Template, "{# a #}"},
      {CommentProjectionKind::Template, "{# b #}"},       {CommentProjectionKind::Template, "{# b #}"},
      {CommentProjectionKind::Template, "{# \xC3\xA9 #}"}, {CommentProjectionKind::Html, "<!-- a -->"},
      {CommentProjectionKind::Html, "<!-- b -->"},
  };
  EXPECT_EQ(markup_comment_inventory(plan), expected);
}

}  // namespace
}  // namespace template_formatter
