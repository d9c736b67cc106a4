/*
 * Checks how an output key is written as text and in which order keys sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nelvo_catalog_compiler/output_key.h"

namespace {

using nelvo_catalog_compiler::OutputKey;
using nelvo_catalog_compiler::output_key_text;

TEST(OutputKey, TextIsTheIdentifierWithItsAttribute) {
  EXPECT_EQ(output_key_text({"menu", std::nullopt}), "menu");
  EXPECT_EQ(output_key_text({"menu", "title"}), "menu.title");
}

TEST(OutputKey, OrderIsIdentifierThenValueThenAttributeBytewise) {
  // A key without an attribute sorts before the same identifier with one. Sorting by the joined
  // text would differ: "-" comes before ".", which would put "menu-x" ahead of "menu.title". The
  // \xC3 key comes last only if bytes compare as unsigned.
  std::vector<OutputKey> keys{{"menu", "title"}, {"menu", "label"}, {"menu-x", std::nullopt},
                              {"menu", std::nullopt}, {"\xC3\xA9", std::nullopt}, {"Menu", std::nullopt}};
  std::sort(keys.begin(), keys.end());
  const std::vector<OutputKey> sorted{{"Menu", std::nullopt}, {"menu", std::nullopt}, {"menu", "label"},
                                      {"menu", "title"}, {"menu-x", std::nullopt}, {"\xC3\xA9", std::nullopt}};
  EXPECT_EQ(keys, sorted);
}

}  // namespace
