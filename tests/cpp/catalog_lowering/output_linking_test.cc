/*
 * Takes single public outputs from catalog text to manifest entry and bundle. Catalogs become a
 * translation graph; linking one output for a locale yields a manifest entry or a diagnostic and
 * collects lowered entries in a CompileLinking, whose bundles are then assembled into text. The
 * tests cover the plain path, variables and types that a translation may not add, Slot rules, the
 * choice of layer and locale, and the reuse of settled entries across outputs.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "catalog_lowering/internal_ids.h"
#include "catalog_lowering/output_linking.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::LinkedBundles;
using lowering_fixture::catalog;
using lowering_fixture::CatalogInput;
using lowering_fixture::OutputKey;
using catalog_records::CompileRequest;
using catalog_records::PackageSpec;

// Each graph has one package, app, with source locale en. Tests also link "fr" and "de", which are
// not active here, by passing the locale straight to the linking. If the build fails, the failure
// is recorded and the calling test goes on with an empty graph.
translation_graph::TranslationGraph graph_of(std::vector<CatalogInput> catalogs,
                                             std::map<std::string, std::vector<std::string>> fallbacks = {}) {
  CompileRequest request;
  request.schema_version = 1;
  request.active_locales = {"en"};
  request.packages = {PackageSpec{"app", "en", {}}};
  request.fallbacks = std::move(fallbacks);
  auto graph = translation_graph::build_translation_graph(request, std::move(catalogs));
  if (!graph) {
    ADD_FAILURE() << lowering_fixture::diagnostic_or(graph);
    return {};
  }
  return std::move(*graph);
}

struct Linked {
  std::expected<compiled_artifact::ManifestEntry, i18n_common::I18nDiagnostic> entry;
  LinkedBundles bundles;
};

// Uses a new CompileLinking per call, so no earlier output affects the result; tests about sharing
// keep one linking and call link_public_output themselves.
Linked link(const translation_graph::TranslationGraph& graph, std::string_view locale, const OutputKey& key) {
  catalog_lowering::CompileLinking linking;
  auto entry = catalog_lowering::link_public_output(graph, locale, key, linking);
  return {std::move(entry), std::move(linking.bundles)};
}

// The message goes into the JSON as it stands, so callers write its quotes already escaped.
// Doubled braces are how fmt prints a single one.
std::string at(std::string_view code, std::string_view message, std::string_view path, int start, int end, int line,
               int column, std::string_view id) {
  return fmt::format(
      R"({{"code":"{}","message":"{}","path":"{}","start":{},"end":{},"line":{},"column":{},"message_id":"{}","related":[]}})",
      code, message, path, start, end, line, column, id);
}

TEST(OutputLinking, TheTypicalCompileStepByStep) {
  const auto graph = graph_of({catalog("app/en.ftl", "# @param {str} $name - who is greeted\ngreeting = Hello, { $name }!\n")});
  const OutputKey greeting{"greeting", std::nullopt};
  Linked linked = link(graph, "en", greeting);
  ASSERT_TRUE(linked.entry) << lowering_fixture::diagnostic_or(linked.entry);
  const compiled_artifact::ManifestEntry& entry = *linked.entry;
  const std::string id = catalog_lowering::message_internal_id("en", greeting, graph.catalogs[0]);
  EXPECT_EQ(entry.owner, "app");
  EXPECT_EQ(entry.owner_source_locale, "en");
  EXPECT_EQ(entry.definition_path, "app/en.ftl");
  EXPECT_EQ(std::tie(entry.definition_start, entry.definition_end, entry.definition_line, entry.definition_column),
            std::make_tuple(38u, 46u, 2u, 1u));
  EXPECT_EQ(entry.bundle_locale, "en");
  EXPECT_EQ(entry.internal_id, id);
  EXPECT_EQ(entry.contract, (compiled_artifact::TextMap{{"name", "str"}}));
  ASSERT_EQ(entry.interface.size(), 1u);
  EXPECT_EQ(entry.interface.at("name").type_name, "str");
  EXPECT_EQ(entry.selected_layer, "base");
  EXPECT_EQ(entry.selected_path, "app/en.ftl");

  auto artifacts = catalog_lowering::assemble_linked_artifacts(linked.bundles, {});
  ASSERT_TRUE(artifacts);
  EXPECT_EQ(artifacts->artifacts, (compiled_artifact::TextMap{{"en", id + " = Hello, { NELVO_TEXT($name) }!\n"}}));
  lowering_fixture::expect_bundle_parses(artifacts->artifacts.at("en"));
  ASSERT_EQ(artifacts->source_maps.size(), 1u);
  EXPECT_EQ(artifacts->source_maps[0].kind, "scalar");
  EXPECT_EQ(artifacts->source_maps[0].output, "greeting");
}

TEST(OutputLinking, ATranslationMayNotBringVariablesThroughAReference) {
  // In en, a takes no variables; in fr it refers to b, which needs $count, a value that the
  // contract of a does not ask for. The error is located at the fr definition of b, at byte 10
  // after "a = { b }\n", not at the reference in a.
  const std::string en =
      "a = A\n# @param {int} $count - how many\nb = { NUMBER($count, profile: \"p\") }\n";
  const auto graph = graph_of({catalog("app/en.ftl", en),
                               catalog("app/fr.ftl", "a = { b }\nb = { NUMBER($count, profile: \"p\") }\n", "fr")});
  EXPECT_EQ(lowering_fixture::diagnostic_or(link(graph, "fr", {"a", std::nullopt}).entry),
            at("I18N_TRANSLATION_REFERENCE_ARGUMENT_ADDED",
               R"(translation graph for \"a\" introduces $count through public reference \"b\")", "app/fr.ftl", 10, 11,
               2, 1, "b"));
  // Here a does declare $count, but as str while b needs int: the name is allowed and the type is
  // what clashes.
  const std::string conflicting =
      "# @param {str} $count - a text\na = { $count }\n# @param {int} $count - how many\nb = { NUMBER($count, profile: \"p\") }\n";
  const auto conflict = graph_of({catalog("app/en.ftl", conflicting),
                                  catalog("app/fr.ftl", "a = { b }\nb = { NUMBER($count, profile: \"p\") }\n", "fr")});
  EXPECT_EQ(lowering_fixture::diagnostic_or(link(conflict, "fr", {"a", std::nullopt}).entry),
            at("I18N_TRANSLATION_REFERENCE_TYPE_CONFLICT",
               R"(translation graph for \"a\" needs $count as int, but its source interface declares str)",
               "app/fr.ftl", 10, 11, 2, 1, "b"));
}

// Outputs of one compile share what earlier outputs settled in a locale; a later output reaching
// it is still held to its own contract, and its failure names the first reached output at fault.
TEST(OutputLinking, ASettledClosureIsCheckedAgainstEachOutputsOwnContract) {
  const std::string en =
      "a = { b }\n# @param {int} $count - how many\nb = { NUMBER($count, profile: \"p\") }\nc = C\n";
  const std::string fr = "a = { b }\nb = { NUMBER($count, profile: \"p\") }\nc = { a }\n";
  const auto graph = graph_of({catalog("app/en.ftl", en), catalog("app/fr.ftl", fr, "fr")});
  catalog_lowering::CompileLinking linking;
  // Linking a is valid, as the en text of a also reaches $count through b. It settles a and b for
  // fr in the same linking that c uses next, so the order of the two calls matters.
  ASSERT_TRUE(catalog_lowering::link_public_output(graph, "fr", {"a", std::nullopt}, linking));
  const auto later = catalog_lowering::link_public_output(graph, "fr", {"c", std::nullopt}, linking);
  // In en, c is plain text, so $count is new to it. The variable is used in b, but a is the output
  // that c refers to directly, hence a at 0..1.
  EXPECT_EQ(lowering_fixture::diagnostic_or(later),
            at("I18N_TRANSLATION_REFERENCE_ARGUMENT_ADDED",
               R"(translation graph for \"c\" introduces $count through public reference \"a\")", "app/fr.ftl", 0, 1,
               1, 1, "a"));
}

TEST(OutputLinking, RequiredSlotsMustBeOnEveryPath) {
  const std::string en =
      "# @param {Slot} $link - the link\n# @param {int} $n - how many\n"
      "m = { $n ->\n    [one] { $link }\n   *[other] { $link }\n}\n";
  // Only the [one] variant shows $link, and presence on a single branch is not enough. With no
  // placeable to point at on the other branch, the error is located at the identifier m.
  const std::string fr = "m = { $n ->\n    [one] { $link }\n   *[other] none\n}\n";
  const auto graph = graph_of({catalog("app/en.ftl", en), catalog("app/fr.ftl", fr, "fr")});
  EXPECT_TRUE(link(graph, "en", {"m", std::nullopt}).entry);
  EXPECT_EQ(lowering_fixture::diagnostic_or(link(graph, "fr", {"m", std::nullopt}).entry),
            at("I18N_REQUIRED_SLOT_MISSING", R"(translation of \"m\" omits required Slot $link on a reachable path)",
               "app/fr.ftl", 0, 1, 1, 1, "m"));
}

TEST(OutputLinking, SlotChecksComeBeforeTheLowering) {
  // The lowering alone would call a Slot selector a selector of the wrong type.
  const auto graph = graph_of({catalog("app/en.ftl",
                                       "# @param {Slot} $icon - an icon\nm = { $icon ->\n   *[other] { $icon }\n}\n")});
  EXPECT_EQ(lowering_fixture::diagnostic_or(link(graph, "en", {"m", std::nullopt}).entry),
            at("I18N_SLOT_SELECTOR", "Slot values cannot be selectors", "app/en.ftl", 38, 43, 2, 7, "m"));
  const auto in_function = graph_of({catalog("app/en.ftl", "# @param {Slot} $icon - an icon\nm = { NUMBER($icon) }\n")});
  // The range covers the argument alone: 32 bytes of comment line and 13 of "m = { NUMBER(" give
  // 45.
  EXPECT_EQ(lowering_fixture::diagnostic_or(link(in_function, "en", {"m", std::nullopt}).entry),
            at("I18N_SLOT_FUNCTION", "Slot values cannot be passed to authored Fluent functions", "app/en.ftl", 45, 50,
               2, 14, "m"));
}

TEST(OutputLinking, TheManifestDescribesTheDefinitionAndTheSelection) {
  // Same package and locale as app/en.ftl but another layer, and it wins over base: the definition
  // and the de fallback below both come from it.
  CatalogInput top = catalog("app/en-top.ftl", "menu = Top\n    .title = Top title\n", "en", "app", "top");
  const auto graph = graph_of({catalog("app/en.ftl", "menu = Menu\n    .title = Title\n"), std::move(top),
                               catalog("app/fr.ftl", "menu = Menu\n    .title = Titre\n", "fr")});
  auto fr = link(graph, "fr", {"menu", "title"});
  ASSERT_TRUE(fr.entry) << lowering_fixture::diagnostic_or(fr.entry);
  EXPECT_EQ(fr.entry->definition_path, "app/en-top.ftl");
  // "menu = Top\n" is 11 bytes, followed by 4 spaces and the dot, so title starts at 16 and the
  // dot stays outside the range.
  EXPECT_EQ(std::tie(fr.entry->definition_start, fr.entry->definition_end, fr.entry->definition_line),
            std::make_tuple(16u, 21u, 2u));
  EXPECT_EQ(fr.entry->bundle_locale, "fr");
  EXPECT_EQ(fr.entry->selected_path, "app/fr.ftl");
  // The selection is separate from the definition: fr uses its own catalog in base although the
  // definition lies in top.
  EXPECT_EQ(fr.entry->selected_layer, "base");
  // A locale without a translation falls back to the owner's source locale.
  auto de = link(graph, "de", {"menu", std::nullopt});
  ASSERT_TRUE(de.entry) << lowering_fixture::diagnostic_or(de.entry);
  EXPECT_EQ(de.entry->bundle_locale, "en");
  EXPECT_EQ(de.entry->selected_path, "app/en-top.ftl");
}

TEST(OutputLinking, EveryOutputOfALongChain) {
  // Each output's closure is the rest of the chain: every entry is still lowered once. The first
  // output resolves 99 references and the Slot, the most placeables a formatting may resolve.
  constexpr int kLength = 99;
  std::string source;
  // r0 refers to r1, and so on up to r98, which refers to r99. The Slot stands in r99, which makes
  // 100 entries.
  for (int i = 0; i < kLength; ++i) source += fmt::format("r{} = {{ r{} }}\n", i, i + 1);
  source += fmt::format("# @param {{Slot}} $icon - an icon\nr{} = {{ $icon }}\n", kLength);
  const auto graph = graph_of({catalog("app/en.ftl", source)});
  catalog_lowering::CompileLinking linking;
  for (const OutputKey& key : translation_graph::list_public_outputs(graph)) {
    auto entry = catalog_lowering::link_public_output(graph, "en", key, linking);
    ASSERT_TRUE(entry) << lowering_fixture::diagnostic_or(entry);
    // Only r99 declares the Slot, so the other contracts must receive it through the chain of
    // references.
    EXPECT_EQ(entry->contract, (compiled_artifact::TextMap{{"icon", "Slot"}}));
  }
  auto linked = catalog_lowering::assemble_linked_artifacts(linking.bundles, {});
  ASSERT_TRUE(linked);
  const std::string& text = linked->artifacts.at("en");
  // With one linking for all outputs, 100 line feeds mean one single-line entry per message. The
  // 100 source-map entries are the 99 references and the Slot, with no repeats from later outputs.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kLength + 1);
  lowering_fixture::expect_bundle_parses(text);
  EXPECT_EQ(linked->source_maps.size(), static_cast<std::size_t>(kLength + 1));
}

}  // namespace
