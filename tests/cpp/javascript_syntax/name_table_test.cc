#include "javascript_syntax/tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "keyed_hash/keyed_hash.h"

namespace {

using javascript_syntax::NameTable;

std::vector<std::string> names(int count) {
  std::vector<std::string> made;
  for (int i = 0; i < count; ++i) made.push_back("name" + std::to_string(i));
  return made;
}

// Every key under one hash, as a list crafted against a known secret would be: each name still
// gets its own number, across the table's growth, and a repeat gets the number it had.
TEST(NameTable, TellsNamesApartWhenEveryHashCollides) {
  const std::vector<std::string> values = names(300);
  NameTable table;
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(table.intern(values[i], 42), i);
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(table.intern(values[i], 42), i);
  EXPECT_EQ(table.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(table[static_cast<std::uint32_t>(i)], values[i]);
}

TEST(NameTable, NumbersNamesInTheOrderTheyFirstCome) {
  const std::vector<std::string> values = names(1000);
  NameTable table;
  table.reserve(10);
  for (const std::string& value : values) table.intern(value, keyed_hash::hash_text(value));
  for (std::size_t i = values.size(); i-- > 0;) EXPECT_EQ(table.intern(values[i], keyed_hash::hash_text(values[i])), i);
}

}  // namespace
