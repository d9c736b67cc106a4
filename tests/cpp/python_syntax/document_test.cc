// The document printer on hand-built documents: when groups stay flat, how breaks propagate,
// what if-break and line suffixes write, and that breaks which meet leave no empty line.
#include "python_syntax/document.h"

#include <gtest/gtest.h>

namespace python_syntax {
namespace {

// [a, b] as a bracket: items one per line when the group breaks, a comma added then.
Document bracket(bool hard_inside) {
  Document doc;
  doc.begin_group();
  doc.text("[");
  doc.begin_indent();
  doc.line(LineKind::Soft);
  doc.text("a,");
  doc.line(hard_inside ? LineKind::Hard : LineKind::Space);
  doc.text("b");
  doc.if_break(",", "");
  doc.end_indent();
  doc.line(LineKind::Soft);
  doc.text("]");
  doc.end_group();
  return doc;
}

TEST(Document, AGroupIsFlatWhenItFits) {
  EXPECT_EQ(bracket(false).print(7, 2, "\n"), "[a, b]");
  EXPECT_EQ(bracket(false).print(5, 2, "\n"), "[\n  a,\n  b,\n]");
  EXPECT_EQ(bracket(false).print(5, 4, "\r\n"), "[\r\n    a,\r\n    b,\r\n]");
}

TEST(Document, AHardLineBreaksEveryGroupAroundIt) {
  Document doc;
  doc.begin_group();
  doc.text("x");
  doc.line(LineKind::Space);
  doc.begin_group();
  doc.text("y");
  doc.line(LineKind::Hard);
  doc.text("z");
  doc.end_group();
  doc.end_group();
  EXPECT_EQ(doc.print(100, 2, "\n"), "x\ny\nz");
}

TEST(Document, TheFitTestLooksOnlyToTheNextBreak) {
  // "ab" fits in 3 columns with the "c" that follows before the next break, not with "de".
  Document doc;
  doc.begin_group();
  doc.begin_group();
  doc.text("a");
  doc.line(LineKind::Soft);
  doc.text("b");
  doc.end_group();
  doc.text("c");
  doc.line(LineKind::Space);
  doc.text("de");
  doc.end_group();
  EXPECT_EQ(doc.print(3, 2, "\n"), "abc\nde");
  EXPECT_EQ(doc.print(2, 2, "\n"), "a\nbc\nde");
}

TEST(Document, ALineSuffixWaitsForTheEndOfItsLine) {
  Document doc;
  doc.text("a");
  doc.line_suffix("  # c");
  doc.text(",");
  doc.line(LineKind::Hard);
  doc.text("b");
  doc.line_suffix("  # d");
  EXPECT_EQ(doc.print(100, 2, "\n"), "a,  # c\nb  # d");
}

TEST(Document, BreaksThatMeetLeaveNoEmptyLineAndNoTrailingBlanks) {
  Document doc;
  doc.text("a ");
  doc.begin_indent();
  doc.line(LineKind::Hard);
  doc.end_indent();
  doc.line(LineKind::Hard);
  doc.text("b");
  EXPECT_EQ(doc.print(100, 2, "\n"), "a\nb");
}

TEST(Document, WidthCountsCharacters) {
  Document doc;
  doc.begin_group();
  doc.text("éé");
  doc.line(LineKind::Space);
  doc.text("ü");
  doc.end_group();
  EXPECT_EQ(doc.print(4, 2, "\n"), "éé ü");
  EXPECT_EQ(doc.print(3, 2, "\n"), "éé\nü");
}

}  // namespace
}  // namespace python_syntax
