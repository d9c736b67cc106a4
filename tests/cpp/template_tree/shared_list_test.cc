/*
 * Checks a list that shares its storage between copies and can be joined to others without
 * changing them. Appending may keep a list as a part of the join; reading, comparing and filtering
 * must still act as if the items lay in one row. Writing goes through edit(), which must leave
 * copies and parts as they were. The deep cases build joins of 200000 levels, which would exhaust
 * the stack if a step called itself once per level.
 */
#include "template_tree/shared_list.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace template_tree {
namespace {

// Gives `count` consecutive integers starting at `from`, so the value of an item tells which part
// it came from.
std::vector<int> numbers(int from, int count) {
  std::vector<int> items;
  for (int i = 0; i < count; ++i) items.push_back(from + i);
  return items;
}

// Collects through for_each rather than items(), so the tests can compare the two ways of reading
// a join.
std::vector<int> visited(const SharedList<int>& list) {
  std::vector<int> items;
  list.for_each([&items](int item) { items.push_back(item); });
  return items;
}

TEST(SharedList, AppendingShortAndLongListsKeepsTheOrder) {
  const SharedList<int> long_list(numbers(100, 20));
  const SharedList<int> short_list(numbers(200, 2));
  // Mixes lists of 2, 20, 3 and 20 items and an empty one, with the same long list used twice: 45
  // items in all.
  SharedList<int> joined;
  joined.append(short_list);
  joined.append(long_list);
  joined.append(numbers(300, 3));
  joined.append(long_list);
  joined.append(SharedList<int>());
  std::vector<int> expected = numbers(200, 2);
  for (const std::vector<int>& part : {numbers(100, 20), numbers(300, 3), numbers(100, 20)}) {
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(joined.size(), expected.size());
  EXPECT_EQ(visited(joined), expected);
  EXPECT_EQ(joined.items(), expected);
  // Index 22 is the first item of the third list, after the 2 and 20 before it.
  EXPECT_EQ(joined[22], 300);
  EXPECT_EQ(joined, SharedList<int>(expected));
  // This list has 45 items as well, so the difference must be found in the items and not in the
  // size.
  EXPECT_NE(joined, SharedList<int>(numbers(0, 45)));
  // The parts are unchanged.
  EXPECT_EQ(long_list.items(), numbers(100, 20));
  EXPECT_EQ(short_list.items(), numbers(200, 2));
}

// The join holds the same part twice and has a copy, so writing in place would show up in both.
// The edit must reach a list of its own: 21 items for the writer, 20 for the copy, 10 for the
// part.
TEST(SharedList, WritingThroughAJoinLeavesItsPartsAndCopiesAlone) {
  const SharedList<int> part(numbers(0, 10));
  SharedList<int> joined;
  joined.append(part);
  joined.append(part);
  const SharedList<int> copy = joined;
  joined.edit().push_back(99);
  EXPECT_EQ(joined.size(), 21u);
  EXPECT_EQ(joined.back(), 99);
  EXPECT_EQ(copy.size(), 20u);
  EXPECT_EQ(part.items(), numbers(0, 10));
  SharedList<int> shared = part;
  shared.edit().clear();
  EXPECT_TRUE(shared.empty());
  EXPECT_EQ(shared, SharedList<int>());
  EXPECT_EQ(part.size(), 10u);
}

// Calls items() between appends, because whatever a full read leaves behind must not hide items
// appended later. The lengths go from 10 to 20, 22 and 32, with short and long additions.
TEST(SharedList, AJoinReadWholeThenAppendedToReadsAgainInFull) {
  SharedList<int> joined(numbers(0, 10));
  joined.append(SharedList<int>(numbers(10, 10)));
  EXPECT_EQ(joined.items(), numbers(0, 20));
  joined.append(numbers(20, 2));
  EXPECT_EQ(joined.items(), numbers(0, 22));
  joined.append(SharedList<int>(numbers(22, 10)));
  EXPECT_EQ(joined.items(), numbers(0, 32));
}

// Each level joins the level below with one list of its own, as nested bodies do: memory stays
// in proportion to the items, and a deep join is read and freed without deep recursion.
TEST(SharedList, DeepJoinsAreReadComparedAndFreedWithoutRecursion) {
  constexpr int kDepth = 200000;
  SharedList<int> list(numbers(0, 9));
  for (int level = 0; level < kDepth; ++level) {
    SharedList<int> outer(numbers(level, 9));
    // The level's own items come first and the list so far becomes a part behind them. The front
    // of the finished list is therefore the first item of the last level, kDepth - 1.
    outer.append(list);
    list = std::move(outer);
  }
  EXPECT_EQ(list.size(), 9u * (kDepth + 1));
  std::size_t count = 0;
  list.for_each([&count](int) { ++count; });
  EXPECT_EQ(count, list.size());
  EXPECT_EQ(list.front(), kDepth - 1);
  // Compares the deep join with a flat list of the same items, so equality must not depend on how
  // a list is put together.
  EXPECT_EQ(list, SharedList<int>(list.items()));
}

// The predicate names the items to drop. Of the 46 - 1 = 45... items, 0 and 2, the ten even
// numbers of each long part and 302 remain, 23 in all.
TEST(SharedList, WithoutDropsPickedItemsFromEveryPartInOrder) {
  const SharedList<int> long_list(numbers(100, 20));
  SharedList<int> joined(numbers(0, 3));
  joined.append(long_list);
  joined.append(numbers(300, 3));
  joined.append(long_list);
  const std::vector<int> before = joined.items();
  const auto odd_or_300 = [](int item) { return item % 2 == 1 || item == 300; };
  std::vector<int> expected;
  for (int item : before) {
    if (!odd_or_300(item)) expected.push_back(item);
  }
  EXPECT_EQ(visited(joined.without(odd_or_300)), expected);
  EXPECT_EQ(joined.without(odd_or_300).size(), expected.size());
  // Dropping nothing must give an equal list and dropping everything an empty one; the case after
  // these drops whole parts and keeps one.
  EXPECT_EQ(joined.without([](int) { return false; }), joined);
  EXPECT_TRUE(joined.without([](int) { return true; }).empty());
  EXPECT_EQ(visited(joined.without([](int item) { return item < 300; })), numbers(300, 3));
  // The list and its parts are unchanged.
  EXPECT_EQ(joined.items(), before);
  EXPECT_EQ(long_list.items(), numbers(100, 20));
  EXPECT_TRUE(SharedList<int>().without([](int) { return true; }).empty());
}

TEST(SharedList, WithoutWalksDeepJoinsWithoutRecursion) {
  constexpr int kDepth = 200000;
  SharedList<int> list(numbers(0, 9));
  for (int level = 0; level < kDepth; ++level) {
    SharedList<int> outer(numbers(level, 9));
    outer.append(list);
    list = std::move(outer);
  }
  const SharedList<int> kept = list.without([](int item) { return item == 0; });
  // Zero occurs twice: in the starting list and in the list of level 0. The list of a later level
  // starts at 1 or more.
  EXPECT_EQ(kept.size(), list.size() - 2);
  EXPECT_EQ(kept.front(), kDepth - 1);
}

// The first callback tells whether a list is already known, the second visits it. A visit can rely
// on all parts having been visited before, which lets a caller build a result for a join from
// results stored for its parts.
TEST(SharedList, PartsAreVisitedOnceEachAfterTheirOwnParts) {
  const SharedList<int> long_list(numbers(100, 20));
  SharedList<int> inner(numbers(0, 3));
  inner.append(long_list);
  SharedList<int> outer(numbers(10, 3));
  outer.append(inner);
  outer.append(long_list);  // a part met twice
  std::set<const void*> known;
  std::vector<std::size_t> sizes;
  outer.visit_parts_first([&](const SharedList<int>& list) { return known.contains(list.identity()); },
                          [&](const SharedList<int>& list) {
                            for (const SharedList<int>& part : list.parts()) EXPECT_TRUE(known.contains(part.identity()));
                            known.insert(list.identity());
                            sizes.push_back(list.size());
                          });
  EXPECT_EQ(sizes.back(), outer.size());
  // A list visited twice would add a second size but no new identity, so equal counts prove one
  // visit each, even for the long list that is reached on two ways.
  EXPECT_EQ(sizes.size(), known.size());
  EXPECT_TRUE(known.contains(long_list.identity()));
  sizes.clear();
  // Everything is known by now, so the second walk must visit nothing.
  outer.visit_parts_first([&](const SharedList<int>& list) { return known.contains(list.identity()); },
                          [&](const SharedList<int>& list) { sizes.push_back(list.size()); });
  EXPECT_TRUE(sizes.empty());
}

}  // namespace
}  // namespace template_tree
