/*
 * Tests building the translation graph from packages, catalogs and locale fallbacks, and the
 * queries that run on the result. The first table drives the build and expects either the
 * resulting owners or the one diagnostic that stops it. Later tests cover which catalog is a
 * message's owner source, owner lookup, definition spans, the list of public outputs, cycle
 * detection in long fallback chains, and warnings for undeclared parameters. Some graphs are
 * filled in by hand because the build would reject their duplicate definitions. Spans are
 * half-open byte offsets followed by a line and column that count from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_fixtures.h"

namespace {

using namespace graph_fixtures;
using translation_graph::build_translation_graph;
using translation_graph::OutputKey;

struct GraphCase {
  std::string name;
  std::vector<PackageSpec> packages;
  // Only the owner's source message, or a catalog in the same source locale that repeats its
  // parameters exactly, may carry @param lines. The description may differ, as in "one" against
  // "other words", but another type or an additional parameter is refused, and so is a plain
  // repeat in a translation such as de.
  std::vector<Catalog> catalogs;
  // The walk over these is depth first, and a cycle is named by the locale met again on the
  // current path. With a to x and b, b to c, and c to b, the walk from a reports b. A locale
  // reached by two routes, such as c from both a and b, is no cycle.
  translation_graph::FallbackMap fallbacks;
  std::optional<I18nDiagnostic> error;
  std::map<std::string, std::string> owners;  // checked when the build succeeds
};

void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }

class GraphTable : public ::testing::TestWithParam<GraphCase> {};

// The table also fixes the order of checks when an input has several faults: a repeated package is
// reported before its repeated export, and a catalog of an unknown package before a fallback
// cycle. Changing the order of the build phases changes which diagnostic callers see.
TEST_P(GraphTable, BuildsOrFailsWithTheFirstDiagnostic) {
  const GraphCase& c = GetParam();
  CompileRequest request;
  request.packages = c.packages;
  request.fallbacks = c.fallbacks;
  auto graph = build_translation_graph(request, make_inputs(c.catalogs));
  if (c.error) {
    ASSERT_FALSE(graph.has_value());
    EXPECT_EQ(graph.error(), *c.error);
  } else {
    ASSERT_TRUE(graph.has_value()) << graph.error().message;
    EXPECT_EQ(graph->owners, c.owners);
    EXPECT_EQ(graph->fallbacks, c.fallbacks);
    EXPECT_EQ(graph->catalogs.size(), c.catalogs.size());
  }
}

const Catalog kAppEn{"app/en.ftl", "app", "en", "hello = Hello\nbye = Bye\n"};

// An empty export list means that a package exports the messages of its source-locale catalogs.
// Packages are handled in order: an implicit export gives way to an owner already recorded, but an
// explicit one never does. With app implicit and lib explicit for hello, the order app, lib fails
// as a duplicate, while lib, app succeeds with hello owned by lib and bye by app. Naming a message
// twice in one explicit list is a duplicate too.
INSTANTIATE_TEST_SUITE_P(
    Phases, GraphTable,
    ::testing::Values(
        GraphCase{"implicit_exports", {{"app", "en", {}}}, {kAppEn}, {}, std::nullopt,
                  {{"bye", "app"}, {"hello", "app"}}},
        GraphCase{"duplicate_package_before_its_exports",
                  {{"app", "en", {"hello"}}, {"app", "en", {"hello"}}}, {kAppEn}, {},
                  diagnostic("I18N_DUPLICATE_PACKAGE", "package app is declared more than once")},
        GraphCase{"implicit_owner_first_then_explicit",
                  {{"app", "en", {}}, {"lib", "en", {"hello"}}},
                  {kAppEn, {"lib/en.ftl", "lib", "en", "hello = Lib\n", "lib"}}, {},
                  diagnostic("I18N_DUPLICATE_OWNER", "message \"hello\" is exported by both app and lib")},
        GraphCase{"explicit_owner_first_then_implicit",
                  {{"lib", "en", {"hello"}}, {"app", "en", {}}},
                  {kAppEn, {"lib/en.ftl", "lib", "en", "hello = Lib\n", "lib"}}, {}, std::nullopt,
                  {{"bye", "app"}, {"hello", "lib"}}},
        GraphCase{"two_implicit_packages_first_owns",
                  {{"lib", "en", {}}, {"app", "en", {}}},
                  {kAppEn, {"lib/en.ftl", "lib", "en", "hello = Lib\n", "lib"}}, {}, std::nullopt,
                  {{"bye", "app"}, {"hello", "lib"}}},
        GraphCase{"package_exports_one_message_twice", {{"app", "en", {"hello", "hello"}}}, {kAppEn}, {},
                  diagnostic("I18N_DUPLICATE_OWNER", "message \"hello\" is exported by both app and app")},
        GraphCase{"unknown_package_before_fallback_cycle",
                  {{"app", "en", {}}},
                  {kAppEn, {"other/de.ftl", "other", "de", "hello = Hallo\n"}},
                  {{"de", {"de"}}},
                  diagnostic("I18N_UNKNOWN_PACKAGE", "catalog \"other/de.ftl\" names unknown package other")},
        GraphCase{"fallback_to_itself", {{"app", "en", {}}}, {kAppEn}, {{"de", {"de"}}},
                  diagnostic("I18N_FALLBACK_CYCLE", "fallback graph contains a cycle through de")},
        GraphCase{"fallback_pair_names_the_smaller_key", {{"app", "en", {}}}, {kAppEn},
                  {{"de-CH", {"de"}}, {"de", {"de-CH"}}},
                  diagnostic("I18N_FALLBACK_CYCLE", "fallback graph contains a cycle through de")},
        GraphCase{"fallback_triangle_names_the_locale_met_again", {{"app", "en", {}}}, {kAppEn},
                  {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}},
                  diagnostic("I18N_FALLBACK_CYCLE", "fallback graph contains a cycle through a")},
        GraphCase{"fallback_cycle_entered_from_outside", {{"app", "en", {}}}, {kAppEn},
                  {{"a", {"x", "b"}}, {"b", {"c"}}, {"c", {"b"}}},
                  diagnostic("I18N_FALLBACK_CYCLE", "fallback graph contains a cycle through b")},
        GraphCase{"shared_fallback_targets_are_no_cycle", {{"app", "en", {}}}, {kAppEn},
                  {{"a", {"c", "b"}}, {"b", {"c"}}, {"c", {"en"}}}, std::nullopt,
                  {{"bye", "app"}, {"hello", "app"}}},
        GraphCase{"same_layer_output_twice",
                  {{"app", "en", {}}},
                  {kAppEn, {"app/en-extra.ftl", "app", "en", "# extra\nbye = Again\n"}}, {},
                  [] {
                    // The comment line before bye takes 8 bytes, so the second definition spans 8
                    // to 11. The error sits on the later input, and the earlier one is attached as
                    // related information.
                    auto d = located("I18N_DUPLICATE_LAYER_OUTPUT",
                                     "message \"bye\" is defined more than once in locale en, layer app, precedence 0",
                                     "app/en-extra.ftl", 8, 11, 2, 1, "bye");
                    d.related.push_back({"previous definition is here", "app/en.ftl", 14, 17, 2, 1});
                    return d;
                  }()},
        GraphCase{"same_message_other_precedence_or_layer",
                  {{"app", "en", {}}},
                  {kAppEn, {"app/en-2.ftl", "app", "en", "bye = Again\n", "app", -3},
                   {"app/en-3.ftl", "app", "en", "bye = Again\n", "custom"}},
                  {}, std::nullopt, {{"bye", "app"}, {"hello", "app"}}},
        GraphCase{"same_term_twice_passes",
                  {{"app", "en", {}}},
                  {{"app/a.ftl", "app", "en", "-brand = A\na = { -brand }\n"},
                   {"app/b.ftl", "app", "en", "-brand = B\nb = { -brand }\n"}},
                  {}, std::nullopt, {{"a", "app"}, {"b", "app"}}},
        GraphCase{"translation_repeats_the_params",
                  {{"app", "en", {}}},
                  {{"app/en.ftl", "app", "en", "# @param {str} $n\nm = { $n }\n"},
                   {"app/de.ftl", "app", "de", "# @param {str} $n\nm = { $n }\n"}},
                  {},
                  located("I18N_TRANSLATION_PARAM_DECLARATION",
                          "only the defining owner's source message or an exact source-locale override may declare "
                          "@param values for \"m\"",
                          "app/de.ftl", 18, 19, 2, 1, "m")},
        GraphCase{"exact_source_locale_override",
                  {{"app", "en", {}}},
                  {{"app/en.ftl", "app", "en", "# @param {str} $n - one\nm = { $n }\n"},
                   {"app/en-brand.ftl", "app", "en", "# Brand.\n# @param {str} $n - other words\nm = { $n }!\n", "brand", 5}},
                  {}, std::nullopt, {{"m", "app"}}},
        GraphCase{"source_locale_override_with_another_type",
                  {{"app", "en", {}}},
                  {{"app/en.ftl", "app", "en", "# @param {str} $n\nm = { $n }\n"},
                   {"app/en-brand.ftl", "app", "en", "# @param {int} $n\nm = { $n }\n", "brand", -5}},
                  {},
                  located("I18N_TRANSLATION_PARAM_DECLARATION",
                          "only the defining owner's source message or an exact source-locale override may declare "
                          "@param values for \"m\"",
                          "app/en-brand.ftl", 18, 19, 2, 1, "m")},
        GraphCase{"source_locale_override_with_an_extra_line",
                  {{"app", "en", {}}},
                  {{"app/en.ftl", "app", "en", "# @param {str} $n\nm = { $n }\n"},
                   {"app/en-brand.ftl", "app", "en", "# @param {str} $n\n# @param {str} $o\nm = { $n }{ $o }\n", "brand", -5}},
                  {},
                  located("I18N_TRANSLATION_PARAM_DECLARATION",
                          "only the defining owner's source message or an exact source-locale override may declare "
                          "@param values for \"m\"",
                          "app/en-brand.ftl", 36, 37, 3, 1, "m")},
        GraphCase{"param_syntax_of_any_catalog",
                  {{"app", "en", {}}},
                  {kAppEn, {"app/de.ftl", "app", "de", "# @param str $x\nm = { $x }\n"}},
                  {},
                  located("I18N_PARAM_SYNTAX", "invalid @param declaration \"@param str $x\"", "app/de.ftl", 2, 15, 1, 3,
                          "m")},
        GraphCase{"export_defined_only_in_another_locale",
                  {{"app", "en", {"hello", "later"}}},
                  {kAppEn, {"app/de.ftl", "app", "de", "later = Sp\u00e4ter\n"}}, {},
                  diagnostic("I18N_OWNER_SOURCE_MISSING",
                             "owner app does not define exported message \"later\" in source locale en")}),
    [](const ::testing::TestParamInfo<GraphCase>& info) { return info.param.name; });

TEST(TranslationGraph, OwnerSourceIsTheGreatestPrecedenceLayerAndPathLaterOnATie) {
  // Made by hand: the duplicate layer outputs would stop the build.
  translation_graph::TranslationGraph graph;
  graph.packages = {{"app", {"app", "en", {}}}};
  graph.owners = {{"m", "app"}};
  graph.catalogs = make_inputs({{"z.ftl", "app", "en", "m = low\n    .title = T\n", "zz", 5},
                                 {"a.ftl", "app", "en", "m = high\n", "aa", 10},
                                 {"b.ftl", "app", "en", "m = same\n", "aa", 10},
                                 {"b.ftl", "app", "fr", "m = other locale\n", "zz", 99},
                                 {"b.ftl", "app", "en", "m = tie\n    .label = L\n", "aa", 10}});
  // Input 3 has the highest precedence, 99, but is in fr and does not count. Inputs 1, 2 and 4
  // beat input 0 by 10 to 5, although its layer zz is greater than aa. Among them b.ftl beats
  // a.ftl, and input 4 beats input 2 because it comes later.
  EXPECT_EQ(translation_graph::find_owner_source(graph, "m"), 4u);
  EXPECT_EQ(translation_graph::select_owner_source_catalog(graph, {"m", std::nullopt}), 4u);
  // Only the first catalog has the title attribute, so it is that output's owner source.
  EXPECT_EQ(translation_graph::select_owner_source_catalog(graph, {"m", "title"}), 0u);
  // A known message without the requested attribute and a message without an owner fail with
  // different codes.
  EXPECT_EQ(translation_graph::select_owner_source_catalog(graph, {"m", "none"}).error(),
            diagnostic("I18N_OWNER_SOURCE_OUTPUT_MISSING", "owner source is missing output \"m.none\""));
  EXPECT_EQ(translation_graph::find_owner_source(graph, "ghost").error(),
            diagnostic("I18N_UNKNOWN_PUBLIC_MESSAGE", "message \"ghost\" has no defining package"));
  // Precedence is compared as a signed number, not as text.
  graph.catalogs[1].precedence = -10;
  graph.catalogs[2].precedence = -10;
  graph.catalogs[4].precedence = -10;
  // Input 0 now wins with 5 against -10. Compared as unsigned values, -10 would wrap to a huge
  // number and input 4 would still be chosen.
  EXPECT_EQ(translation_graph::find_owner_source(graph, "m"), 0u);
}

TEST(TranslationGraph, OwnersAreFoundThroughTheIndexAsInTheMap) {
  CompileRequest request;
  // app claims shared explicitly and comes first, so lib, which exports implicitly, gets only l0
  // and l1.
  request.packages = {{"app", "en", {"m", "shared"}}, {"lib", "en", {}}};
  auto built = build_translation_graph(
      request, make_inputs({{"a.ftl", "app", "en", "m = M\nshared = S\n"},
                            {"b.ftl", "lib", "en", "shared = T\nl1 = L\nl0 = L\n", "extra"}}));
  ASSERT_TRUE(built.has_value()) << built.error().message;
  // A move keeps the owners the index points into.
  const translation_graph::TranslationGraph graph = std::move(*built);
  // Moving a std::map hands over its nodes, so pointers to its elements stay valid. Equal sizes
  // show that no owner is left out of the index, which the loop alone would also catch only
  // through find_owner.
  ASSERT_EQ(graph.owner_index.size(), graph.owners.size());
  for (const auto& [message_id, owner] : graph.owners) {
    const std::string* found = translation_graph::find_owner(graph, message_id);
    ASSERT_NE(found, nullptr) << message_id;
    EXPECT_EQ(*found, owner) << message_id;
  }
  EXPECT_EQ(*translation_graph::find_owner(graph, "shared"), "app");
  EXPECT_EQ(*translation_graph::find_owner(graph, "l0"), "lib");
  EXPECT_EQ(translation_graph::find_owner(graph, "ghost"), nullptr);
  EXPECT_EQ(translation_graph::find_owner(graph, ""), nullptr);
}

TEST(TranslationGraph, DefinitionSpanIsTheAttributeNameOrTheMessageIdentifier) {
  const auto input = make_input({"a.ftl", "app", "en", "intro = Hi\nm = V\n    .title = T\n"});
  // The first line takes 11 bytes, so m is at 11 to 12. The title line starts at 17, and its name
  // follows four spaces and a dot, at 22 to 27.
  EXPECT_EQ(translation_graph::definition_span(*input.parsed, {"m", std::nullopt}), (i18n_common::IdentifierSpan{11, 12}));
  EXPECT_EQ(translation_graph::definition_span(*input.parsed, {"m", "title"}), (i18n_common::IdentifierSpan{22, 27}));
  // An attribute the message does not have falls back to the message identifier, so a diagnostic
  // still gets a position.
  EXPECT_EQ(translation_graph::definition_span(*input.parsed, {"m", "other"}), (i18n_common::IdentifierSpan{11, 12}));
}

TEST(TranslationGraph, PublicOutputsAreValuesThenAttributesOfEveryOwnerSourceCatalog) {
  CompileRequest request;
  request.packages = {{"app", "en", {"m", "only-attrs"}}, {"lib", "de", {}}};
  auto graph = build_translation_graph(
      request, make_inputs({{"a.ftl", "app", "en", "m = V\n    .title = T\n    .label = L\nonly-attrs =\n    .x = X\n"},
                            {"b.ftl", "app", "en", "m = W\n    .alt = A\nfree = F\n", "extra"},
                            {"c.ftl", "app", "fr", "m = V\n    .fr-only = F\n"},
                            {"d.ftl", "lib", "de", "d = D\n"}}));
  ASSERT_TRUE(graph.has_value()) << graph.error().message;
  // Outputs are sorted by message id, with the value before the attributes. m is listed once
  // although two en catalogs define it, and alt counts although only the second has it. only-attrs
  // has no value, so just its attribute appears. free is absent because app exports an explicit
  // list, and fr-only because fr is not app's source locale.
  const std::vector<OutputKey> expected = {{"d", std::nullopt}, {"m", std::nullopt}, {"m", "alt"}, {"m", "label"},
                                           {"m", "title"},      {"only-attrs", "x"}};
  EXPECT_EQ(translation_graph::list_public_outputs(*graph), expected);
}

TEST(TranslationGraph, LongFallbackChainsNeedNoDeepRecursion) {
  translation_graph::FallbackMap fallbacks;
  // Links l0 to l1 and so on up to l50000, which has no entry of its own. The walk therefore
  // finishes 50001 locales from 50000 entries.
  for (int i = 0; i < 50000; ++i) fallbacks["l" + std::to_string(i)] = {"l" + std::to_string(i + 1)};
  std::set<std::string> path, finished;
  EXPECT_TRUE(translation_graph::check_fallback_cycles("l0", fallbacks, path, finished).has_value());
  // path holds the locales still being walked, so a successful check must leave it empty.
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(finished.size(), 50001u);
  fallbacks["l50000"] = {"l0"};
  // New sets are needed because finished already holds l5 from the run without a cycle. Starting
  // at l5, the walk goes round through l50000 and l0 and meets l5 again first.
  std::set<std::string> path2, finished2;
  EXPECT_EQ(translation_graph::check_fallback_cycles("l5", fallbacks, path2, finished2).error().message,
            "fallback graph contains a cycle through l5");
}

struct WarningCase {
  std::string name;
  std::string source;
  MissingParamPolicy policy;
  std::vector<compiled_artifact::CompilerDiagnostic> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class WarningTable : public ::testing::TestWithParam<WarningCase> {};

TEST_P(WarningTable, FollowTheOwnerSourcePolicy) {
  const WarningCase& c = GetParam();
  // The policy under test belongs to b.ftl alone; a.ftl keeps the default, so its warning for $z
  // is expected in every row. c.ftl uses the undeclared $q but is a translation, not an owner
  // source, and must add nothing.
  const auto graph = make_graph({{"app", "en", {}}, {"lib", "de", {}}},
                                {{"b.ftl", "app", "en", c.source, "app", 0, c.policy},
                                 {"a.ftl", "lib", "de", "w = { $z }\n", "lib"},
                                 {"c.ftl", "app", "fr", "m = { $q }\n", "app"}});
  auto warnings = translation_graph::missing_param_type_warnings(graph);
  ASSERT_TRUE(warnings.has_value()) << warnings.error().message;
  std::vector<compiled_artifact::CompilerDiagnostic> expected = c.warnings;
  // The warning from a.ftl comes first although b.ftl and its package are listed earlier, so the
  // result does not follow input order.
  expected.insert(expected.begin(), {"nelvo.i18n.missing-param-type", "warning",
                                     "Message \"w\" uses $z without an @param type declaration.", "a.ftl", 7, 8, 1, 8,
                                     "w"});
  EXPECT_EQ(*warnings, expected);
}

// $a is declared and stays silent. $b occurs twice in m but is reported once, at its first use: 18
// bytes of comment line plus 14 gives 32. It is reported again for n, since declarations and
// warnings belong to a single message. Variables in attributes count for the message that holds
// them.
const std::string kWarnSource = "# @param {str} $a\nm = { $a } { $b } { $b }\n    .t = { $c }\nn = x\n    .u = { $b }\n";

// Under the error policy the function still succeeds and returns no warnings for b.ftl, the same
// as under ignore; only the warning policy produces entries here.
INSTANTIATE_TEST_SUITE_P(
    Policies, WarningTable,
    ::testing::Values(
        WarningCase{"warning",
                    kWarnSource,
                    MissingParamPolicy::warning,
                    {{"nelvo.i18n.missing-param-type", "warning",
                      "Message \"m\" uses $b without an @param type declaration.", "b.ftl", 32, 33, 2, 15, "m"},
                     {"nelvo.i18n.missing-param-type", "warning",
                      "Message \"m\" uses $c without an @param type declaration.", "b.ftl", 55, 56, 3, 13, "m"},
                     {"nelvo.i18n.missing-param-type", "warning",
                      "Message \"n\" uses $b without an @param type declaration.", "b.ftl", 77, 78, 5, 13, "n"}}},
        WarningCase{"ignore", kWarnSource, MissingParamPolicy::ignore, {}},
        WarningCase{"error", kWarnSource, MissingParamPolicy::error, {}}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

}  // namespace
