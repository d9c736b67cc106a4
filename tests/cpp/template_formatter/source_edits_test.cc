/*
 * Checks the steps that turn planned replacements into new text, along with the merging of
 * protected ranges and the codes of errors. Edits and ranges use byte offsets with an exclusive
 * end. An edit passes through add_edit, which silently drops what is not needed or not allowed,
 * then sort_edits, then apply_edits, which checks the list again and refuses it as a whole. A
 * protected range also says whether its end is open, meaning that an insertion exactly there is
 * outside it.
 */
#include "template_formatter/source_edits.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace template_formatter {
namespace {

using testing::describe;

struct MergeCase {
  std::vector<ProtectedRange> ranges;
  std::vector<ProtectedRange> merged;
};

class MergeProtectedRanges : public ::testing::TestWithParam<MergeCase> {};

// Ranges that only meet are joined as well, so {0, 5} and {5, 9} become {0, 9}. The joined end
// stays open only if every range that ends there is open: {0, 9, open} with {3, 9, closed} gives a
// closed end, and so does an empty closed range at 4 after {0, 4, open}. Ranges with a gap between
// them stay apart.
TEST_P(MergeProtectedRanges, SortsAndJoinsOverlappingAndMeetingRanges) {
  EXPECT_EQ(merge_protected_ranges(GetParam().ranges), GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeProtectedRanges,
    ::testing::Values(MergeCase{{{0, 5, true}, {5, 9, false}}, {{0, 9, false}}},
                      MergeCase{{{0, 9, true}, {3, 9, true}}, {{0, 9, true}}},
                      MergeCase{{{0, 9, true}, {3, 9, false}}, {{0, 9, false}}},
                      MergeCase{{{0, 9, false}, {2, 4, true}}, {{0, 9, false}}},
                      MergeCase{{{6, 8, false}, {0, 2, true}, {3, 4, false}}, {{0, 2, true}, {3, 4, false}, {6, 8, false}}},
                      MergeCase{{{4, 4, false}, {0, 4, true}}, {{0, 4, false}}}, MergeCase{{}, {}}));

TEST(AddEdit, DropsNoOpsAndEditsTouchingProtectedRanges) {
  const std::string text = "<div   class=\"a\">";
  // Bytes 4 to 6 are the three blanks and 7 to 11 the name, so the range covers the last blank and
  // `class`.
  const std::vector<ProtectedRange> protected_ranges = {{6, 12, false}};
  std::vector<SourceEdit> edits;
  // A replacement that restates its bytes is never recorded, even inside a protected range.
  ASSERT_TRUE(add_edit(text, protected_ranges, edits, 4, 7, "   "));
  // A dropped edit still counts as success; only the list at the end shows that nothing was
  // recorded.
  ASSERT_TRUE(add_edit(text, protected_ranges, edits, 4, 7, " "));   // overlaps the range
  ASSERT_TRUE(add_edit(text, protected_ranges, edits, 6, 6, "x"));   // inserts at its start
  ASSERT_TRUE(add_edit(text, protected_ranges, edits, 12, 12, "x"));  // at its end, which is closed
  ASSERT_TRUE(add_edit(text, protected_ranges, edits, 0, 4, "<p"));   // before it
  EXPECT_EQ(edits, (std::vector<SourceEdit>{{"<p", 0, 4}}));
}

TEST(AddEdit, AnOpenEndLetsAnInsertionAtTheEndThrough) {
  const std::string text = "abcdef";
  std::vector<SourceEdit> edits;
  ASSERT_TRUE(add_edit(text, std::vector<ProtectedRange>{{1, 3, true}}, edits, 3, 3, "-"));
  // The open end matters only for an insertion exactly at 3. This replacement covers byte 2, which
  // is protected, so it is dropped.
  ASSERT_TRUE(add_edit(text, std::vector<ProtectedRange>{{1, 3, true}}, edits, 2, 4, "-"));
  EXPECT_EQ(edits, (std::vector<SourceEdit>{{"-", 3, 3}}));
}

TEST(AddEdit, RefusesASpanEndingInsideACharacterBeforeAnythingElse) {
  // The two-byte character takes offsets 1 and 2, so valid boundaries are 0, 1, 3 and 4, and a
  // span ending at 2 cuts it in half.
  const std::string text = "a\xC3\xA9z";  // "aéz"
  std::vector<SourceEdit> edits;
  // Even a replacement equal to its bytes, inside a protected range, is refused first.
  const auto added = add_edit(text, std::vector<ProtectedRange>{{0, 4, false}}, edits, 0, 2, "a\xC3");
  ASSERT_FALSE(added);
  EXPECT_EQ(describe(added.error()), "nelvo.format.invariant: formatter source span is not on UTF-8 boundaries @0..2");
  // The Source kind shares its code with the Invariant kind, so the described text cannot tell
  // them apart and the kind is checked separately.
  EXPECT_EQ(added.error().kind, FormatErrorKind::Source);
  EXPECT_FALSE(add_edit(text, {}, edits, 3, 2, ""));  // reversed
  EXPECT_FALSE(add_edit(text, {}, edits, 4, 9, ""));  // beyond the end
  EXPECT_TRUE(edits.empty());
}

TEST(ApplyEdits, AppliesSortedEditsInOneCopy) {
  const std::string text = "<a><b></b></a>";
  // Added out of order on purpose: apply_edits expects a sorted list, and the order of "\n" and
  // "X", both inserted at 3, must survive the sort.
  std::vector<SourceEdit> edits = {{"\n  ", 6, 6}, {"\n", 3, 3}, {"", 10, 14}, {"X", 3, 3}, {"<i>", 3, 6}};
  sort_edits(edits);
  // Insertions at one offset keep the order they were added in, and come before a replacement
  // that starts there; a replacement may end where an insertion is made.
  EXPECT_EQ(edits, (std::vector<SourceEdit>{{"\n", 3, 3}, {"X", 3, 3}, {"<i>", 3, 6}, {"\n  ", 6, 6}, {"", 10, 14}}));
  // Traced: `<a>` is copied, "\n" and "X" go in at 3, `<i>` replaces bytes 3 to 6, the line break
  // and two blanks go in at 6, `</b>` is copied, and the empty edit removes bytes 10 to 14.
  const auto applied = apply_edits(text, edits, {});
  ASSERT_TRUE(applied);
  EXPECT_EQ(*applied, "<a>\nX<i>\n  </b>");
  EXPECT_EQ(apply_edits(text, {}, {}).value(), text);
}

TEST(ValidateEdits, RefusesOverlapsAndProtectedEdits) {
  const std::string text = "0123456789";
  // The edits skip add_edit, which would have dropped the protected ones, so that the checks in
  // apply_edits are reached. They are listed in sorted order already.
  const auto error_of = [&](std::vector<SourceEdit> edits, std::vector<ProtectedRange> protected_ranges) {
    const auto applied = apply_edits(text, edits, protected_ranges);
    return applied ? std::string("ok") : describe(applied.error());
  };
  EXPECT_EQ(error_of({{"x", 2, 5}, {"y", 2, 5}}, {}), "nelvo.format.invariant: formatter produced overlapping source edits");
  EXPECT_EQ(error_of({{"x", 2, 5}, {"y", 4, 6}}, {}), "nelvo.format.invariant: formatter produced overlapping source edits");
  // Spans that only meet do not overlap, because the end at 5 is exclusive.
  EXPECT_EQ(error_of({{"x", 2, 5}, {"y", 5, 6}}, {}), "ok");
  EXPECT_EQ(error_of({{"x", 2, 5}}, {{4, 8, false}}),
            "nelvo.format.invariant: formatter edit intersects a protected suppression range");
  EXPECT_EQ(error_of({{"x", 8, 8}}, {{4, 8, false}}),
            "nelvo.format.invariant: formatter edit intersects a protected suppression range");
  EXPECT_EQ(error_of({{"x", 8, 8}}, {{4, 8, true}}), "ok");
  EXPECT_EQ(error_of({{"x", 8, 11}}, {}), "nelvo.format.invariant: formatter source span is not on UTF-8 boundaries @8..11");
}

TEST(ProtectedBytes, CopiesEachRangeOrRefusesOneOffTheText) {
  const std::string text = "a\xC3\xA9z";
  const auto bytes = protected_bytes(std::vector<ProtectedRange>{{0, 1, false}, {1, 3, true}, {3, 3, false}}, text);
  ASSERT_TRUE(bytes);
  // The empty range still yields an entry, so the copies line up one to one with the ranges.
  EXPECT_EQ(*bytes, (std::vector<std::string>{"a", "\xC3\xA9", ""}));
  const auto refused = protected_bytes(std::vector<ProtectedRange>{{0, 2, false}}, text);
  ASSERT_FALSE(refused);
  EXPECT_EQ(describe(refused.error()), "nelvo.format.invariant: protected formatter range is not valid UTF-8 source @0..2");
}

TEST(FormatError, KindsChooseTheirCodes) {
  EXPECT_EQ(format_error_code(FormatErrorKind::Syntax), "nelvo.format.syntax");
  EXPECT_EQ(format_error_code(FormatErrorKind::Suppression), "nelvo.format.suppression");
  EXPECT_EQ(format_error_code(FormatErrorKind::Source), "nelvo.format.invariant");
  EXPECT_EQ(format_error_code(FormatErrorKind::Unsupported), "nelvo.format.unsupported");
  EXPECT_EQ(format_error_code(FormatErrorKind::ProviderInvalid), "nelvo.format.provider-invalid");
  EXPECT_EQ(format_error_code(FormatErrorKind::Invariant), "nelvo.format.invariant");
  // An error built this way carries only its kind and message, with no range or diagnostic.
  const FormatError error = invariant_error("formatted template was not byte-idempotent");
  EXPECT_EQ(error.kind, FormatErrorKind::Invariant);
  EXPECT_FALSE(error.range);
  EXPECT_FALSE(error.diagnostic);
}

}  // namespace
}  // namespace template_formatter
