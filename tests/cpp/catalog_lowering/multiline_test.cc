/*
 * Checks that multi-line patterns survive lowering: an authored message is lowered, the result is
 * parsed again as a bundle entry, and the text shapes of both patterns must be equal. Shapes write
 * placeables as "{}", so rewritten calls inside them do not count. Two plain tests then fix the
 * exact lowered text for a single-line value and for continuation lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_lowering/pattern_lowering.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::LoweringContext;
using catalog_lowering::SelectedOutputs;
using lowering_fixture::CatalogInput;
using lowering_fixture::OutputKey;
using lowering_fixture::pattern_shape;

// Every variant value of the first select of a pattern, or the pattern itself when it has none.
std::vector<std::string> shapes(const fluent::Pattern& pattern) {
  // With a select, the outer shape comes first, then one shape per variant, as each variant value
  // is dedented on its own. The last parameter below gives "before\n{} after\nend" and "x\ny".
  for (const fluent::PatternElement& element : pattern.elements) {
    const auto* placeable = std::get_if<fluent::Placeable>(&element);
    const auto* select = placeable ? std::get_if<fluent::SelectExpression>(&*placeable->expression) : nullptr;
    if (select == nullptr) continue;
    std::vector<std::string> values{pattern_shape(pattern)};
    for (const fluent::Variant& variant : select->variants) values.push_back(pattern_shape(variant.value));
    return values;
  }
  return {pattern_shape(pattern)};
}

class MultiLine : public testing::TestWithParam<std::string_view> {};

// The runtime parses the lowered entry back to the authored text: same lines, same indents.
TEST_P(MultiLine, RuntimeDedentGivesBackTheAuthoredText) {
  std::vector<CatalogInput> catalogs{lowering_fixture::catalog("app/en.ftl", GetParam())};
  const fluent::Pattern& authored = *lowering_fixture::message(catalogs[0], "m").value;
  const SelectedOutputs outputs;
  const OutputKey key{"m", std::nullopt};
  // Covers the two variables used by the parameter strings below; a pattern with another variable
  // needs its type added here.
  const compiled_artifact::TextMap types{{"g", "str"}, {"x", "str"}};
  auto lowered = catalog_lowering::lower_pattern(authored, LoweringContext{key, catalogs, 0, "en", outputs, types});
  ASSERT_TRUE(lowered) << lowering_fixture::diagnostic_or(lowered);
  const fluent::Pattern runtime = lowering_fixture::expect_value_parses(lowered->text);
  EXPECT_EQ(shapes(runtime), shapes(authored)) << lowered->text;
  // Segments still cover their calls after the indents were added.
  for (const auto& segment : lowered->segments) {
    // "NELVO_TEXT(" is 11 characters long. A start offset not moved along with the added indents
    // would point at other text.
    EXPECT_EQ(lowered->text.substr(segment.generated_start, 11), "NELVO_TEXT(");
  }
}

// Text on the entry line does not count toward the common indent: "one" followed by 8 spaces and
// "deeper only" reads as two unindented lines. A first line below the "=" does count, so "first
// deeper" keeps 4 spaces over "then less".
INSTANTIATE_TEST_SUITE_P(
    Patterns, MultiLine,
    testing::Values("m = one\n    two\n", "m = one\n\n    three\n", "m = one\n    \n    three\n",
                    "m =\n    one\n        deeper\n    back\n", "m =\n        first deeper\n    then less\n",
                    "m = one\n        deeper only\n", "m = one\n    { $x } opens a line\n",
                    "m =\n    { $x }\n      indented { $x }\n", "m = one\r\n    two\r\n\r\n    three\r\n",
                    "m = { $g ->\n    [a] one\n        two\n       { $x }\n   *[b]\n        x\n\n          y\n}\n",
                    "m = before\n    { $g ->\n       *[b] x\n            y\n    } after\n    end\n"));

TEST(MultiLine, ASingleLineValueStaysOnTheEntryLine) {
  std::vector<CatalogInput> catalogs{lowering_fixture::catalog("app/en.ftl", "m =\n    just one line\n")};
  const SelectedOutputs outputs;
  const OutputKey key{"m", std::nullopt};
  auto lowered = catalog_lowering::lower_pattern(*lowering_fixture::message(catalogs[0], "m").value,
                                                 LoweringContext{key, catalogs, 0, "en", outputs, {}});
  ASSERT_TRUE(lowered);
  EXPECT_EQ(lowered->text, "just one line");
}

TEST(MultiLine, ContinuationLinesAreIndentedByFourSpaces) {
  std::vector<CatalogInput> catalogs{lowering_fixture::catalog("app/en.ftl", "m = a\n      b { $x }\n        c\n")};
  const SelectedOutputs outputs;
  const OutputKey key{"m", std::nullopt};
  const compiled_artifact::TextMap types{{"x", "str"}};
  auto lowered = catalog_lowering::lower_pattern(*lowering_fixture::message(catalogs[0], "m").value,
                                                 LoweringContext{key, catalogs, 0, "en", outputs, types});
  ASSERT_TRUE(lowered);
  // The common indent of 6 becomes 4, and c keeps its 2 extra spaces. The call starts at 15: line
  // feed 1, indent 4, "a" 1, line feed 1, indent 4, "b { " 4.
  EXPECT_EQ(lowered->text, "\n    a\n    b { NELVO_TEXT($x) }\n      c");
  EXPECT_EQ(lowered->segments.at(0).generated_start, 15u);
}

}  // namespace
