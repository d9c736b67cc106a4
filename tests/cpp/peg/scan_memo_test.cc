/*
 * Checks two helpers that spare repeated scanning: one remembers where a substring was found or is
 * absent, the other where a scan from a given start stopped.
 */
#include <gtest/gtest.h>

#include "peg/stop_memo.h"
#include "peg/substring_finder.h"

namespace {

TEST(SubstringFinder, FindsFirstOccurrenceAndRemembers) {
  const std::string_view text = "a-->b-->c";
  peg::SubstringFinder finder(text, "-->");
  EXPECT_EQ(finder.find(0), 1u);
  EXPECT_EQ(finder.find(1), 1u);
  EXPECT_EQ(finder.find(2), 5u);
  EXPECT_EQ(finder.find(3), 5u);
  EXPECT_EQ(finder.find(6), peg::SubstringFinder::npos);
  // The count must stay equal after the next search, which proves that the answer came from
  // memory.
  const std::size_t scanned = finder.scanned();
  EXPECT_EQ(finder.find(7), peg::SubstringFinder::npos);
  EXPECT_EQ(finder.scanned(), scanned);  // known: nothing after 6
  EXPECT_EQ(finder.find(0), 1u);
  EXPECT_EQ(finder.find(99), peg::SubstringFinder::npos);
}

TEST(StopMemo, AnswersForEveryStartInsideAKnownStretch) {
  peg::StopMemo memo;
  memo.remember(4, 10);
  memo.remember(12, 20);
  EXPECT_EQ(memo.find(4), 10u);
  EXPECT_EQ(memo.find(10), 10u);
  // Offset 11 lies between the stretches 4 to 10 and 12 to 20.
  EXPECT_EQ(memo.find(11), std::nullopt);
  EXPECT_EQ(memo.find(3), std::nullopt);
  memo.remember(2, 10);
  EXPECT_EQ(memo.find(3), 10u);
  EXPECT_EQ(memo.find(15), 20u);
}

}  // namespace
