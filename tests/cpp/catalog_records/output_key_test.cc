/*
 * Checks how an OutputKey is written as text and how it sorts, with and without an attribute.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "catalog_records/output_key.h"

namespace {

using catalog_records::OutputKey;
using catalog_records::output_key_text;

TEST(OutputKey, TextIsTheIdentifierWithItsAttribute) {
  EXPECT_EQ(output_key_text({"menu", std::nullopt}), "menu");
  EXPECT_EQ(output_key_text({"menu", "title"}), "menu.title");
}

TEST(OutputKey, OrderIsIdentifierThenValueThenAttributeBytewise) {
  std::vector<OutputKey> keys{{"menu", "title"}, {"menu", "label"}, {"menu-x", std::nullopt},
                              {"menu", std::nullopt}, {"\xC3\xA9", std::nullopt}, {"Menu", std::nullopt}};
  std::sort(keys.begin(), keys.end());
  // Keys are compared field by field, not as text: `menu-x` follows `menu.title` although `-` is a
  // lower byte than `.`. Bytes count as unsigned, so 0xC3 comes last.
  const std::vector<OutputKey> sorted{{"Menu", std::nullopt}, {"menu", std::nullopt}, {"menu", "label"},
                                      {"menu", "title"}, {"menu-x", std::nullopt}, {"\xC3\xA9", std::nullopt}};
  EXPECT_EQ(keys, sorted);
}

}  // namespace
