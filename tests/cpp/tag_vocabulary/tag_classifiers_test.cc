/*
 * Checks how tag and attribute names are sorted into kinds, above all where letter case counts.
 * Control-flow names must match exactly, while the dynamic tags need a lower-case "n-" but take
 * the rest in either case. The last test builds start tags by hand to see which ones carry a loop
 * of their own.
 */
#include "tag_vocabulary/tag_classifiers.h"

#include <gtest/gtest.h>

#include "tag_vocabulary/tag_kinds.h"

namespace tag_vocabulary {

using template_tree::HtmlAttr;

namespace {

TEST(TagClassifiers, ControlFlowTagNamesAreExact) {
  for (const char* name : {"n-if", "n-elif", "n-else", "n-for", "n-empty"}) EXPECT_TRUE(is_control_flow_tag_name(name));
  for (const char* name : {"n-For", "n-fill", "n-raw", "n-slot", "N-if", ""})
    EXPECT_FALSE(is_control_flow_tag_name(name));
}

TEST(TagClassifiers, DynamicTagsKeepTheirPrefixExact) {
  EXPECT_TRUE(is_dynamic_element_tag_name("n-element"));
  EXPECT_TRUE(is_dynamic_element_tag_name("n-ELEMENT"));
  EXPECT_FALSE(is_dynamic_element_tag_name("N-element"));
  EXPECT_FALSE(is_dynamic_element_tag_name("n-elements"));
  EXPECT_TRUE(is_component_reference_tag_name("n-Component"));
  EXPECT_FALSE(is_component_reference_tag_name("n-componen"));
}

// The tag decides how the attribute is compared: n-element takes "is" in either case, n-component
// only in lower case. The prefix stays exact even on n-element, so "n-IS" passes and "N-is" does
// not.
TEST(TagClassifiers, IsAttributes) {
  EXPECT_TRUE(is_is_attribute("n-element", "IS"));
  EXPECT_FALSE(is_is_attribute("n-component", "IS"));
  EXPECT_TRUE(is_is_attribute("n-component", "is"));
  EXPECT_FALSE(is_is_attribute("n-card", "is"));
  EXPECT_TRUE(is_prefixed_is_attribute("n-Element", "n-IS"));
  EXPECT_FALSE(is_prefixed_is_attribute("n-element", "N-is"));
  EXPECT_FALSE(is_prefixed_is_attribute("n-component", "n-IS"));
  EXPECT_TRUE(is_prefixed_is_attribute("n-component", "n-is"));
}

TEST(TagKinds, OnlyATagThatIntroducesNamesThroughItsOwnNForCarriesALoop) {
  const auto tag = [](std::string name, std::vector<std::string> keys) {
    HtmlStartTag start_tag;
    start_tag.name.content = std::move(name);
    for (std::string& key : keys) start_tag.attrs.push_back(HtmlAttr{.key = Token{std::move(key), 0, 0, {}}});
    return start_tag;
  };
  const std::vector<Token> item{Token{"item", 0, 0, {}}};
  EXPECT_TRUE(carries_own_loop(tag("li", {"class", "n-for"}), item));
  EXPECT_TRUE(carries_own_loop(tag("n-card", {"n-for"}), item));
  // An n-for that introduces no names does not count. On the n-for and n-fill tags the answer is
  // false even with both the key and a name.
  EXPECT_FALSE(carries_own_loop(tag("li", {"n-for"}), {}));
  EXPECT_FALSE(carries_own_loop(tag("li", {"n-if", "N-for"}), item));
  EXPECT_FALSE(carries_own_loop(tag("n-for", {"n-for"}), item));
  EXPECT_FALSE(carries_own_loop(tag("n-fill", {"n-for"}), item));
}

}  // namespace
}  // namespace tag_vocabulary
