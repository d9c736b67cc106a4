/*
 * Checks how an element's name and its type attribute decide whether its body is embedded code,
 * and in which language. Table cases go through the parser and classify the start tag of the
 * single element found. One further test builds attributes by hand to reach an input that parsing
 * does not produce.
 */
#include "template_formatter/embedded_element.h"

#include <gtest/gtest.h>

#include <variant>

#include "template_formatter/tree_access.h"
#include "test_support.h"

namespace template_formatter {
namespace {

using template_tree::Node;

// An empty expected value means that the element holds no embedded body.
struct EmbeddedCase {
  std::string source;  // one element; its start tag is classified
  std::optional<EmbeddedElement> expected;
};

void PrintTo(const EmbeddedCase& c, std::ostream* out) { *out << c.source; }

class ClassifyEmbeddedElement : public ::testing::TestWithParam<EmbeddedCase> {};

// The region kind follows the element name, and the language follows the type, with Alternate for
// a type that is not recognized for that element.
constexpr EmbeddedElement kScript{EmbeddedRegionKind::ScriptBody, EmbeddedLanguage::JavaScript};
constexpr EmbeddedElement kOtherScript{EmbeddedRegionKind::ScriptBody, EmbeddedLanguage::Alternate};
constexpr EmbeddedElement kStyle{EmbeddedRegionKind::StyleBody, EmbeddedLanguage::Css};
constexpr EmbeddedElement kOtherStyle{EmbeddedRegionKind::StyleBody, EmbeddedLanguage::Alternate};

TEST_P(ClassifyEmbeddedElement, ByNameAndTypeAttribute) {
  const auto tree = testing::parse(GetParam().source);
  // Stops the test before the first element is accessed if the source did not parse to exactly
  // one.
  ASSERT_EQ(tree.elements.size(), 1u);
  const auto& start_tag = std::get<Node>(tree.elements[0].payload).start_tag();
  EXPECT_EQ(classify_embedded_element(token_text(start_tag.name), start_tag.attrs), GetParam().expected);
}

// Names and types match in any case, and whitespace around the type is ignored. A type that is
// absent, has no value or is blank gives the element's default language. A parameter after the
// type, or a template expression in it, gives Alternate, as does a JavaScript type on a style
// element. The bound :type does not count as a type attribute, so that script keeps the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyEmbeddedElement,
    ::testing::Values(EmbeddedCase{"<SCRIPT></SCRIPT>", kScript}, EmbeddedCase{"<style></style>", kStyle},
                      EmbeddedCase{"<template></template>", std::nullopt}, EmbeddedCase{"<div></div>", std::nullopt},
                      EmbeddedCase{"<script type=\"module\"></script>", kScript},
                      EmbeddedCase{"<script type=\" Text/JavaScript\n\"></script>", kScript},
                      EmbeddedCase{"<script TYPE=\"application/x-ecmascript\"></script>", kScript},
                      EmbeddedCase{"<script type></script>", kScript},
                      EmbeddedCase{"<script type=\"\"></script>", kScript},
                      EmbeddedCase{"<script type=\"  \"></script>", kScript},
                      EmbeddedCase{"<script type=\"text/javascript; charset=utf-8\"></script>", kOtherScript},
                      EmbeddedCase{"<script type=\"text/x-template\"></script>", kOtherScript},
                      EmbeddedCase{"<script type=\"{{ kind }}\"></script>", kOtherScript},
                      EmbeddedCase{"<script :type=\"kind\"></script>", kScript},
                      EmbeddedCase{"<style type=\"TEXT/CSS\"></style>", kStyle},
                      EmbeddedCase{"<style type=\"text/javascript\"></style>", kOtherStyle},
                      EmbeddedCase{"<style type=\" \"></style>", kStyle}));

// The parser refuses a repeated attribute, but the records can be built by hand.
TEST(ClassifyEmbeddedElement, TwoTypeAttributesNameNoLanguage) {
  const auto type = [](std::string key) {
    using template_tree::Token;
    return template_tree::HtmlAttr{.key = Token{std::move(key), 0, 0, {}},
                                           .inner_value = Token{"module", 0, 0, {}}};
  };
  // The keys differ only in case, so they count as the same attribute given twice.
  const std::vector attributes = {type("type"), type("TYPE")};
  EXPECT_EQ(classify_embedded_element("script", attributes), kOtherScript);
  // With the first attribute alone the same value is accepted, which shows that the repetition,
  // not the value, caused the Alternate result.
  EXPECT_EQ(classify_embedded_element("Script", std::span(attributes).first(1)), kScript);
}

}  // namespace
}  // namespace template_formatter
