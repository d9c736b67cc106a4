/*
 * Links the closure of single outputs into shared bundles and then assembles one Fluent text per
 * locale together with source maps. Each test builds its catalogs, selects outputs and terms by
 * hand, calls link_output_closure once per output on the same LinkedBundles, and finally calls
 * assemble_linked_artifacts. Some errors appear while linking and others only on assembly, so the
 * tests also pin which of the two steps fails.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "catalog_lowering/closure_linking.h"
#include "catalog_lowering/internal_ids.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::ContractOf;
using catalog_lowering::LinkedBundles;
using catalog_lowering::SelectedOutputs;
using SelectedTerms = std::set<translation_graph::TermKey>;
using translation_graph::LocaleGraph;
using lowering_fixture::catalog;
using lowering_fixture::CatalogInput;
using lowering_fixture::OutputKey;
using compiled_artifact::TextMap;

// Builds the callback that supplies an output's argument types. The map is captured by copy, so
// the callback can outlive the argument, and an output without an entry gets an empty contract
// instead of an error.
ContractOf contracts(std::map<std::string, TextMap> by_output) {
  return [by_output](const OutputKey& key) -> std::expected<TextMap, i18n_common::I18nDiagnostic> {
    const auto found = by_output.find(catalog_records::output_key_text(key));
    return found == by_output.end() ? TextMap{} : found->second;
  };
}

TEST(ClosureLinking, TheTypicalCompile) {
  const std::vector<CatalogInput> catalogs{
      catalog("app/en.ftl", "# @param {str} $name - who\ngreeting = Hello, { $name }!\n")};
  const OutputKey greeting{"greeting", std::nullopt};
  const SelectedOutputs outputs{{greeting, 0}};
  const SelectedTerms terms;
  LinkedBundles bundles;
  ASSERT_TRUE(catalog_lowering::link_output_closure(greeting, LocaleGraph{"en", outputs, terms}, catalogs,
                                                    contracts({{"greeting", {{"name", "str"}}}}), bundles));
  auto linked = catalog_lowering::assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked) << lowering_fixture::diagnostic_or(linked);
  const std::string id = catalog_lowering::message_internal_id("en", greeting, catalogs[0]);
  // The length matters for the generated offsets expected below, which assume an identifier of 26
  // characters.
  ASSERT_EQ(id.size(), 26u);
  EXPECT_EQ(linked->artifacts, (compiled_artifact::TextMap{{"en", id + " = Hello, { NELVO_TEXT($name) }!\n"}}));
  lowering_fixture::expect_bundle_parses(linked->artifacts.at("en"));
  ASSERT_EQ(linked->source_maps.size(), 1u);
  EXPECT_EQ(lowering_fixture::describe(linked->source_maps[0]),
            "greeting " + id + " app/en.ftl 47-52(2:21) en 38-55(1:39) scalar name");
}

TEST(ClosureLinking, SharedEntriesAreRegisteredOnceAndKeepTheFirstOutput) {
  const std::vector<CatalogInput> catalogs{
      catalog("app/en.ftl", "a = { shared } { -brand }\nb = { shared }\nshared = { $x } { -brand }\n-brand = B\n")};
  const OutputKey a{"a", std::nullopt}, b{"b", std::nullopt}, shared{"shared", std::nullopt};
  const SelectedTerms terms{{0, "brand"}};
  const auto types = contracts({{"a", {{"x", "str"}}}, {"b", {{"x", "str"}}}, {"shared", {{"x", "str"}}}});
  LinkedBundles bundles;
  // Both closures go into the same bundles, so the second one meets the shared message and the
  // term already registered.
  for (const OutputKey& key : {a, b}) {
    const SelectedOutputs outputs{{key, 0}, {shared, 0}};
    ASSERT_TRUE(catalog_lowering::link_output_closure(key, LocaleGraph{"en", outputs, terms}, catalogs, types,
                                                      bundles));
  }
  // Another bundle locale gives every entry another identifier.
  const SelectedOutputs in_fr{{a, 0}, {shared, 0}};
  ASSERT_TRUE(catalog_lowering::link_output_closure(a, LocaleGraph{"fr", in_fr, terms}, catalogs, types, bundles));
  auto linked = catalog_lowering::assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked);
  ASSERT_EQ(linked->artifacts.size(), 2u);
  for (const auto& [locale, text] : linked->artifacts) lowering_fixture::expect_bundle_parses(text);
  // One line each for a, b, shared and the term; a second registration of shared or the term would
  // raise the count.
  EXPECT_EQ(std::count(linked->artifacts.at("en").begin(), linked->artifacts.at("en").end(), '\n'), 4);
  EXPECT_NE(catalog_lowering::message_internal_id("en", shared, catalogs[0]),
            catalog_lowering::message_internal_id("fr", shared, catalogs[0]));

  // Only segments under these two identifiers are collected, which drops those of a and b
  // themselves. Both that remain name "shared" as their output, although linking started from a
  // and from b.
  const std::string shared_id = catalog_lowering::message_internal_id("en", shared, catalogs[0]);
  const std::string term_id = catalog_lowering::term_internal_id("en", "brand", catalogs[0]);
  std::vector<std::string> outputs_of_shared;
  for (const auto& entry : linked->source_maps) {
    if (entry.generated_locale != "en") continue;
    if (entry.internal_id == shared_id || entry.internal_id == term_id) {
      outputs_of_shared.push_back(entry.output + " " + entry.kind);
    }
  }
  // The shared message's segments and the term's (reached by both) go to the first output, a.
  EXPECT_EQ(outputs_of_shared, (std::vector<std::string>{"shared scalar", "shared private-term"}));
  // Sorted by internal identifier within each locale; the linked texts are sorted the same way.
  for (std::size_t i = 1; i < linked->source_maps.size(); ++i) {
    const auto& before = linked->source_maps[i - 1];
    const auto& after = linked->source_maps[i];
    // Equal pairs are allowed because one message can contribute several segments under the same
    // identifier.
    EXPECT_LE(std::tie(before.generated_locale, before.internal_id), std::tie(after.generated_locale, after.internal_id));
  }
}

TEST(ClosureLinking, TermsAreLoweredForTheOutputThatReachedThem) {
  const std::vector<CatalogInput> catalogs{catalog("app/en.ftl", "m = { -t }\n-t = { -u } x\n-u = { missing }\n")};
  const OutputKey m{"m", std::nullopt};
  const SelectedOutputs outputs{{m, 0}};
  // Both terms are selected, which leaves the message "missing" as the only gap. It is reached
  // from m through t and then u, so linking m must follow terms within terms to find it.
  const SelectedTerms terms{{0, "t"}, {0, "u"}};
  LinkedBundles bundles;
  auto linked = catalog_lowering::link_output_closure(m, LocaleGraph{"en", outputs, terms}, catalogs,
                                                      contracts({}), bundles);
  // The expected text is a raw string, so the backslashes before the quotes are part of it.
  EXPECT_EQ(lowering_fixture::diagnostic_or(linked),
            lowering_fixture::unlocated("I18N_INTERNAL_GRAPH", R"(linked graph omitted public reference \"missing\")"));
}

TEST(ClosureLinking, DatetimeIsLoweredButRefusedWhenAssembled) {
  const std::vector<CatalogInput> catalogs{catalog("app/en.ftl", "m = { DATETIME($d, profile: \"short\") }\n")};
  const OutputKey m{"m", std::nullopt};
  const SelectedOutputs outputs{{m, 0}};
  const SelectedTerms terms;
  LinkedBundles bundles;
  // Linking must succeed here, with a contract that types $d as a datetime, so that the refusal
  // below can be attributed to assembly alone.
  ASSERT_TRUE(catalog_lowering::link_output_closure(m, LocaleGraph{"en", outputs, terms}, catalogs,
                                                    contracts({{"m", {{"d", "datetime"}}}}), bundles));
  EXPECT_EQ(lowering_fixture::diagnostic_or(catalog_lowering::assemble_linked_artifacts(bundles, {})),
            lowering_fixture::unlocated("I18N_FORMAT_UNRATIFIED", "DATETIME in Fluent messages is not available until "
                                                                  "time-zone conversion and browser parity are checked"));
}

}  // namespace
