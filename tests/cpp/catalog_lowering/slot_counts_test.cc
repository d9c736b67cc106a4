/*
 * Checks how many placements of each Slot variable an output is sure to have, and which uses of a
 * Slot are refused. count() selects the outputs of a parsed catalog, runs count_output_slots with
 * fresh remembered counts and an empty stack, and prints the result as "name:count " pairs or the
 * diagnostic's JSON. Placements along a pattern add up, select variants contribute their minimum,
 * and message references are followed into the outputs they name. Large chains cover saturation,
 * depth and cycles.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "catalog_lowering/slot_counts.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::SelectedOutputs;
using catalog_lowering::SlotCountContext;
using catalog_lowering::SlotCounts;
using lowering_fixture::CatalogInput;
using lowering_fixture::OutputKey;
using compiled_artifact::TextMap;

const TextMap kSlotTypes{{"icon", "Slot"}, {"link", "Slot"}, {"n", "int"}, {"name", "str"}};

// The counts of output m (or `key`), every message and attribute of the catalog selected from it.
std::string count(std::vector<CatalogInput> catalogs, const OutputKey& key = {"m", std::nullopt},
                  const TextMap& types = kSlotTypes) {
  SelectedOutputs outputs;
  for (const auto& [id, message] : catalogs[0].parsed->messages) {
    // A message without a value has no value output, so just its attributes are selected.
    if (message.value) outputs.emplace(OutputKey{id, std::nullopt}, 0);
    for (const auto& attribute : message.attributes) {
      outputs.emplace(OutputKey{id, std::string(attribute.id.name.text())}, 0);
    }
  }
  // Counts of finished outputs are kept here for reuse within one run; a new object per call keeps
  // one catalog's counts from answering for another's.
  catalog_lowering::RememberedSlotCounts remembered;
  SlotCountContext context{catalogs, outputs, types, remembered};
  std::vector<OutputKey> stack;
  auto counts = catalog_lowering::count_output_slots(key, context, stack);
  if (!counts) return lowering_fixture::diagnostic_or(counts);
  // After a successful count, every output entered must have been left again.
  EXPECT_TRUE(stack.empty());
  std::string out;
  for (const auto& [name, placed] : *counts) out += fmt::format("{}:{} ", name, placed);
  return out;
}

std::string count(std::string_view source, const OutputKey& key = {"m", std::nullopt}) {
  return count(std::vector<CatalogInput>{lowering_fixture::unchecked_catalog("app/en.ftl", source)}, key);
}

using lowering_fixture::located;

TEST(SlotCounts, PlacementsAlongAPatternAdd) {
  // $name has type str, so it gets no entry at all, not even a zero.
  EXPECT_EQ(count("m = { $icon } and { $icon } { $name }"), "icon:2 ");
  EXPECT_EQ(count("m = plain { $name }"), "");
}

TEST(SlotCounts, VariantsTakeTheMinimum) {
  // A Slot missing from one variant counts as zero there, and the entry stays in the result as
  // icon:0 instead of disappearing.
  EXPECT_EQ(count("m = { $n ->\n    [one] { $icon }\n   *[other] none\n}"), "icon:0 ");
  EXPECT_EQ(count("m = { $n ->\n    [one] { $icon }\n   *[other] { $icon }\n}"), "icon:1 ");
  // For icon the minimum of 2 and 1 is 1; for link, absent from the first variant, it is 0.
  EXPECT_EQ(count("m = { $n ->\n    [one] { $icon }{ $icon }\n   *[other] { $icon } { $link }\n}"), "icon:1 link:0 ");
  // An inner select's minimum joins the outer variant's other placements first.
  EXPECT_EQ(count("m = { $n ->\n    [one] { $icon } { $n ->\n        [one] { $icon }\n       *[other] { $icon }\n    }\n"
                  "   *[other] { $icon }{ $icon }\n}"),
            "icon:2 ");
}

TEST(SlotCounts, ReferencesAreFollowedWithTheOutputsTypes) {
  EXPECT_EQ(count("m = { b }\nb = { $icon }"), "icon:1 ");
  // A reference written twice counts twice: one placement in b.title gives two in m.
  EXPECT_EQ(count("m = { b.title } { b.title }\nb = x\n    .title = { $icon }"), "icon:2 ");
  // Terms are not followed; the attribute output sees only its own pattern.
  EXPECT_EQ(count("m = { -t }\n-t = { $icon }"), "");
  EXPECT_EQ(count("m = { $icon }\n    .title = plain", {"m", "title"}), "");
}

TEST(SlotCounts, AChainOfDoubledReferencesIsCountedOnce) {
  // r70 holds one placement and each step up doubles it, so r0 has 2^70 and m 2^71. That is beyond
  // 64 bits, and the sum stops at the largest value instead of wrapping. Walking each reference
  // afresh would take as many visits, so the test also depends on finished counts being reused.
  std::string source = "m = { r0 } { r0 }\n";
  for (int i = 0; i < 70; ++i) source += fmt::format("r{} = {{ r{} }}{{ r{} }}\n", i, i + 1, i + 1);
  source += "r70 = { $icon }\n";
  EXPECT_EQ(count(source), fmt::format("icon:{} ", UINT64_MAX));  // 2^71 placements, saturated
}

TEST(SlotCounts, LongChainsOfReferencesNeedNoRecursion) {
  std::string source = "m = { r0 }\n";
  // One nested call per reference would go ten thousand levels deep here.
  for (int i = 0; i < 10000; ++i) source += fmt::format("r{} = {{ r{} }}\n", i, i + 1);
  source += "r10000 = { $icon } { $link }\n";
  EXPECT_EQ(count(source), "icon:1 link:1 ");
  source += "r10001 = { r0 }\n";
  // The replaced text is 10 bytes long and occurs just at the definition, since r9999 has a brace
  // after the name, not an equals sign. The chain now runs from r10000 through r10001 back to r0.
  // The error names r0, where the loop closes, and not m, which lies outside it.
  source.replace(source.find("r10000 = {"), 10, "r10000 = { r10001 } {");
  EXPECT_EQ(count(source), lowering_fixture::unlocated("I18N_REFERENCE_CYCLE", R"(public reference cycle reaches \"r0\")"));
}

TEST(SlotCounts, Refusals) {
  EXPECT_EQ(count("m = { $icon ->\n   *[other] x\n}"),
            located("I18N_SLOT_SELECTOR", "Slot values cannot be selectors", 6, 11, 1, 7));
  // The span is the Slot argument, 13 to 18, not the whole call.
  EXPECT_EQ(count("m = { NUMBER($icon) }"),
            located("I18N_SLOT_FUNCTION", "Slot values cannot be passed to authored Fluent functions", 13, 18, 1, 14));
  EXPECT_EQ(count("m = { { $icon } }"),
            located("I18N_SLOT_NESTED", "Slot values must be direct standalone placeables", 8, 13, 1, 9));
  // Nesting is refused for Slot values alone; a str variable may be nested.
  EXPECT_EQ(count("m = { { $name } }"), "");
  // Located in the output whose pattern holds the expression.
  EXPECT_EQ(count("m = { b }\nb = { { $icon } }"),
            located("I18N_SLOT_NESTED", "Slot values must be direct standalone placeables", 18, 23, 2, 9, "b"));
  EXPECT_EQ(count("m = { b }\nb = { m }"),
            lowering_fixture::unlocated("I18N_REFERENCE_CYCLE", R"(public reference cycle reaches \"m\")"));
}

TEST(SlotCounts, ASlotAsANamedArgumentIsRefused) {
  // Fluent's syntax gives named arguments only literals; a link unit's tree may hold more.
  CatalogInput input =
      lowering_fixture::unchecked_catalog("app/en.ftl", "m = { NUMBER($n, profile: \"x\") }\nz = { $link }");
  auto parsed = std::make_shared<catalog_records::ParsedCatalog>(*input.parsed);
  // This refers into the tree of z, which the edit of m below leaves alone, so it stays valid
  // until it is copied.
  const auto& link = std::get<fluent::InlineExpression>(
      *std::get<fluent::Placeable>(parsed->messages.at("z").value->elements[0]).expression);
  auto& call = std::get<fluent::FunctionReference>(std::get<fluent::InlineExpression>(
      *std::get<fluent::Placeable>(parsed->messages.at("m").value->elements[0]).expression));
  call.arguments->named[0].value = link;
  input.parsed = parsed;
  EXPECT_EQ(count(std::vector<CatalogInput>{input}),
            located("I18N_SLOT_FUNCTION", "Slot values cannot be passed to authored Fluent functions", 39, 44, 2, 7));
}

}  // namespace
