/*
 * Tests how a translation is chosen for one public output: which locale of the fallback chain
 * supplies it, which catalog wins within that locale, and whether everything it refers to is
 * present there. Graphs are built from inline Fluent sources, and expected results name catalogs
 * by their position in the input list, so reordering inputs changes the expected numbers. The
 * selection tests go through select, which walks the chain with a new memo, while the
 * parameterized table checks a single locale directly. The last test compares selection through
 * shared memos with those independent walks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_fixtures.h"

namespace {

using namespace graph_fixtures;
using translation_graph::InterfaceMemo;
using translation_graph::LocaleGraph;
using translation_graph::OutputKey;
using translation_graph::TermKey;

// Each call starts with an empty memo, so no result can depend on an earlier selection.
// RememberedSelectionAgreesWithFreshWalks uses it as the reference answer for that reason.
translation_graph::Result<LocaleGraph> select(const translation_graph::TranslationGraph& graph, std::string_view locale,
                                              const OutputKey& key) {
  InterfaceMemo memo;
  return translation_graph::select_output_candidate(graph, locale, key, memo);
}

TEST(TranslationCandidates, ChainRunsThroughFallbacksDepthFirstThenTheSourceLocale) {
  // From fr the walk tries fr, fr-CA, then fr-CA's own fallbacks en and de, and last it, the
  // source locale of m's owner app.
  const translation_graph::FallbackMap fallbacks = {{"fr", {"fr-CA", "en"}}, {"fr-CA", {"en", "de"}}};
  const std::vector<PackageSpec> packages = {{"app", "it", {}}, {"lib", "en", {}}};
  // m needs n, which only de and it... do not both have: every locale lacks something but de.
  auto graph = make_graph(packages, {{"it.ftl", "app", "it", "m = { n }\n"},
                                     {"lib.ftl", "lib", "en", "n = N\n", "lib"},
                                     {"de.ftl", "app", "de", "m = { n }\nn = N\n"},
                                     {"fr-CA.ftl", "app", "fr-CA", "m = { n }\n"}},
                          fallbacks);
  // fr has no catalog, fr-CA has m but lacks n, and en has n but lacks m, so de is the first
  // locale with both.
  auto selected = select(graph, "fr", {"m", std::nullopt});
  ASSERT_TRUE(selected.has_value()) << selected.error().message;
  // Both outputs map to input 2, de.ftl. lib owns n, yet a catalog of app supplies it here, so the
  // search is not limited to the owning package.
  EXPECT_EQ(*selected, (LocaleGraph{"de", {{{"m", std::nullopt}, 2}, {{"n", std::nullopt}, 2}}, {}}));
  // Without the de catalog every locale is incomplete: the last one tried, the source locale, is reported.
  graph = make_graph(packages, {{"it.ftl", "app", "it", "m = { n }\n"}, {"lib.ftl", "lib", "en", "n = N\n", "lib"}},
                     fallbacks);
  EXPECT_EQ(select(graph, "fr", {"m", std::nullopt}).error(),
            diagnostic("I18N_CANDIDATE_INCOMPLETE", "locale it is missing \"n\""));
  EXPECT_EQ(select(graph, "fr", {"ghost", std::nullopt}).error(),
            diagnostic("I18N_UNKNOWN_PUBLIC_MESSAGE", "unknown message \"ghost\""));
}

TEST(TranslationCandidates, RequestedLocaleWinsWhenComplete) {
  const auto graph = make_graph({{"app", "en", {}}}, {{"en.ftl", "app", "en", "m = M\n"},
                                                      {"de.ftl", "app", "de", "m = D\n"},
                                                      {"de-CH.ftl", "app", "de-CH", "m = CH\n"}},
                                {{"de-CH", {"de"}}});
  EXPECT_EQ(select(graph, "de-CH", {"m", std::nullopt})->locale, "de-CH");
  EXPECT_EQ(select(graph, "fr", {"m", std::nullopt})->locale, "en");
}

TEST(TranslationCandidates, CatalogChoiceIsPrecedenceLayerPathThenTheLaterInput) {
  struct Case {
    std::vector<Catalog> translations;
    std::size_t expected;  // index among all inputs; the source catalog is input 0
  };
  // The last two fields of a catalog are layer and precedence. In the first two rows the higher
  // precedence wins from either position. The third ties at -1, so layer b beats a although y.ftl
  // is the greater path. In the fourth, 1 beats 0 although x.ftl is the smaller path.
  const Case cases[] = {
      {{{"x.ftl", "app", "de", "m = A\n", "a", 20}, {"y.ftl", "app", "de", "m = B\n", "b", 10}}, 1},
      {{{"x.ftl", "app", "de", "m = A\n", "a", 10}, {"y.ftl", "app", "de", "m = B\n", "b", 20}}, 2},
      {{{"x.ftl", "app", "de", "m = A\n", "b", -1}, {"y.ftl", "app", "de", "m = B\n", "a", -1}}, 1},
      {{{"y.ftl", "app", "de", "m = A\n", "a", 0}, {"x.ftl", "app", "de", "m = B\n", "a", 1}}, 2},
  };
  for (const Case& c : cases) {
    std::vector<Catalog> catalogs = {{"en.ftl", "app", "en", "m = M\n"}};
    catalogs.insert(catalogs.end(), c.translations.begin(), c.translations.end());
    const auto graph = make_graph({{"app", "en", {}}}, catalogs);
    EXPECT_EQ(select(graph, "de", {"m", std::nullopt})->outputs.at({"m", std::nullopt}), c.expected);
  }
  // Path then input order, on a graph made by hand (the build refuses the same layer output twice).
  translation_graph::TranslationGraph graph;
  graph.packages = {{"app", {"app", "en", {}}}};
  graph.owners = {{"m", "app"}};
  graph.catalogs = make_inputs({{"en.ftl", "app", "en", "m = M\n    .title = T\n"},
                                {"b.ftl", "app", "de", "m = B\n    .title = T\n"},
                                {"a.ftl", "app", "de", "m = A\n    .title = T\n"},
                                {"b.ftl", "app", "de", "m = B2\n"}});
  // The three de catalogs share layer and precedence. b.ftl beats a.ftl by path, and of the b.ftl
  // inputs 1 and 3 the later wins.
  EXPECT_EQ(select(graph, "de", {"m", std::nullopt})->outputs.at({"m", std::nullopt}), 3u);
  // A catalog without the attribute does not qualify for the attribute's output.
  EXPECT_EQ(select(graph, "de", {"m", "title"})->outputs.at({"m", "title"}), 1u);
}

struct CandidateCase {
  std::string name;
  std::vector<Catalog> translations;  // of locale de; the source catalog en.ftl comes first
  std::variant<LocaleGraph, I18nDiagnostic> result;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CandidateCase& c, std::ostream* os) { *os << c.name; }

class CandidateTable : public ::testing::TestWithParam<CandidateCase> {};

// The source has no n.x, so a translation that refers to n.x fails even when it defines that
// attribute itself.
constexpr std::string_view kSource =
    "# @param {str} $name\n# @param {int} $n\nm = { $name } { n } { -brand } { n }\n    .title = T { $n }\nn = N { $n }\n"
    "-brand = B\n";

// Calls the single-locale check directly, so a gap in de comes back as an error instead of moving
// the walk on to en.
TEST_P(CandidateTable, ChecksTheWholeTranslation) {
  const CandidateCase& c = GetParam();
  std::vector<Catalog> catalogs = {{"en.ftl", "app", "en", std::string(kSource)}};
  catalogs.insert(catalogs.end(), c.translations.begin(), c.translations.end());
  const auto graph = make_graph({{"app", "en", {}}}, catalogs);
  LocaleGraph locale_graph{"de"};
  translation_graph::ReferenceStack stack;
  InterfaceMemo memo;
  auto checked = translation_graph::check_translation_graph(graph, "de", {"m", std::nullopt}, locale_graph, stack, memo);
  if (const auto* expected = std::get_if<LocaleGraph>(&c.result)) {
    ASSERT_TRUE(checked.has_value()) << checked.error().message;
    EXPECT_EQ(locale_graph, *expected);
    // Whatever the walk pushed must be popped again on success; an entry left behind could look
    // like a cycle to a later walk using the same stack.
    EXPECT_TRUE(stack.empty());
  } else {
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), std::get<I18nDiagnostic>(c.result));
  }
}

// In variable_added the walk starts at m in de-2.ftl, whose precedence 1 beats 0, and goes on to n
// in de.ftl. The first $extra is reported, without its dollar sign: the lines before n take 14 +
// 11 = 25 bytes and the name starts 14 bytes into its line, giving 39 to 44 at column 15. Terms
// are looked up only in the catalog of the message using them, so -brand in de-2.ftl does not help
// m in de.ftl. For a term with variables the span marks the message, not the term.
INSTANTIATE_TEST_SUITE_P(
    Table, CandidateTable,
    ::testing::Values(
        CandidateCase{"complete_reached_twice_checked_once",
                      {{"de.ftl", "app", "de", "m = { n } { -brand } { n } { -brand }\nn = N\n-brand = M\n"}},
                      LocaleGraph{"de", {{{"m", std::nullopt}, 1}, {{"n", std::nullopt}, 1}}, {TermKey{1, "brand"}}}},
        CandidateCase{"referenced_message_missing",
                      {{"de.ftl", "app", "de", "m = { n }\n"}},
                      diagnostic("I18N_CANDIDATE_INCOMPLETE", "locale de is missing \"n\"")},
        CandidateCase{"term_only_in_another_catalog_of_the_locale",
                      {{"de.ftl", "app", "de", "m = { -brand }\n"}, {"de-2.ftl", "app", "de", "-brand = B\n", "extra"}},
                      diagnostic("I18N_CANDIDATE_INCOMPLETE", "locale de layer app is missing private term -brand")},
        CandidateCase{"variable_added",
                      {{"de.ftl", "app", "de", "m = { $name }\n    .x = y\nn = { $n } { $extra } { $extra }\n"},
                       {"de-2.ftl", "app", "de", "m = { n }\n", "later", 1}},
                      located("I18N_TRANSLATION_VARIABLE_ADDED", "translation of \"n\" introduces undeclared variable $extra",
                              "de.ftl", 39, 44, 3, 15, "n")},
        CandidateCase{"reference_to_an_output_the_source_lacks",
                      {{"de.ftl", "app", "de", "m = { n.x }\nn = N\n    .x = { $n }\n"}},
                      diagnostic("I18N_OWNER_SOURCE_OUTPUT_MISSING", "owner source is missing output \"n.x\"")},
        CandidateCase{"attribute_missing_in_the_translation",
                      {{"de.ftl", "app", "de", "m = { n } { -brand } { m.title }\nn = N\n-brand = B\n"}},
                      diagnostic("I18N_CANDIDATE_INCOMPLETE", "locale de is missing \"m.title\"")},
        CandidateCase{"term_with_variables",
                      {{"de.ftl", "app", "de", "intro = i\nm = { -brand }\n-brand = { $name }\n"}},
                      located("I18N_UNSUPPORTED_TERM_VARIABLE",
                              "private term -brand uses variables; parameterized private terms are not supported yet",
                              "de.ftl", 10, 11, 2, 1, "m")},
        CandidateCase{"translation_cycle",
                      {{"de.ftl", "app", "de", "m = { n }\nn = { m }\n"}},
                      diagnostic("I18N_REFERENCE_CYCLE", "public reference cycle reaches \"m\"")},
        CandidateCase{"translation_term_cycle",
                      {{"de.ftl", "app", "de", "m = { -brand }\n-brand = { -other }\n-other = { -brand }\n"}},
                      diagnostic("I18N_REFERENCE_CYCLE", "message/term reference cycle reaches -brand")},
        CandidateCase{"fewer_variables_pass",
                      {{"de.ftl", "app", "de", "m = Hallo\n"}},
                      LocaleGraph{"de", {{{"m", std::nullopt}, 1}}, {}}}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });

TEST(TranslationCandidates, AddedVariableEndsTheSelection) {
  const auto graph = make_graph({{"app", "en", {}}}, {{"en.ftl", "app", "en", "m = M\n"},
                                                      {"de.ftl", "app", "de", "m = { $who }\n"}});
  // en is complete and next in the chain, but an added variable ends the walk, unlike a missing
  // message, which moves it on.
  EXPECT_EQ(select(graph, "de", {"m", std::nullopt}).error(),
            located("I18N_TRANSLATION_VARIABLE_ADDED", "translation of \"m\" introduces undeclared variable $who",
                    "de.ftl", 7, 10, 1, 8, "m"));
}

}  // namespace

// The selection a compile makes, remembering what each locale's walks found across outputs,
// gives every output the locale, catalogs and failure that a walk from scratch gives it.
TEST(TranslationCandidates, RememberedSelectionAgreesWithFreshWalks) {
  const translation_graph::FallbackMap fallbacks = {{"fr", {"fr-CA", "en"}}, {"fr-CA", {"en", "de"}}};
  // Complete and broken walks are mixed on purpose: x needs y, which no catalog defines, so it
  // fails in every locale, while j in fr-CA reaches the missing k through a term and j in it needs
  // nothing.
  const auto graph = make_graph({{"app", "it", {}}, {"lib", "en", {}}},
                                {{"it.ftl", "app", "it", "m = { n }\nk = { m } { n }\nj = J\nx = { y }\n"},
                                 {"lib.ftl", "lib", "en", "n = N\n", "lib"},
                                 {"de.ftl", "app", "de", "m = { n }\nn = N\nk = { m }\nx = { -t }\n-t = { y }\n"},
                                 {"fr-CA.ftl", "app", "fr-CA", "m = { n }\nj = { -t }\n-t = { k }\n"}},
                                fallbacks);
  // Both memos live across all locales and outputs, so later selections can build on what earlier
  // ones stored for this same graph.
  InterfaceMemo memo;
  translation_graph::CandidateMemo candidates;
  std::size_t compared = 0;
  for (const std::string locale : {"fr", "fr-CA", "de", "en", "it"}) {
    for (const OutputKey& key : translation_graph::list_public_outputs(graph)) {
      SCOPED_TRACE(locale + " " + catalog_records::output_key_text(key));
      const auto fresh = select(graph, locale, key);
      const auto remembered = translation_graph::select_output_candidate(graph, locale, key, memo, candidates);
      ++compared;
      if (!fresh) {
        ASSERT_FALSE(remembered.has_value());
        EXPECT_EQ(remembered.error(), fresh.error());
        continue;
      }
      ASSERT_TRUE(remembered.has_value()) << remembered.error().message;
      const LocaleGraph& complete = (*remembered)->complete;
      EXPECT_EQ(complete.locale, fresh->locale);
      // The comparison runs one way: the remembered graph may hold more than this output needs,
      // but must agree on everything the fresh walk found.
      for (const auto& [output, catalog] : fresh->outputs) EXPECT_EQ(complete.outputs.at(output), catalog);
      for (const TermKey& term : fresh->terms) EXPECT_TRUE(complete.terms.contains(term));
    }
  }
  // Five locales times the outputs j, k, m, n and x. Without the count, an empty output list would
  // pass with nothing compared.
  EXPECT_EQ(compared, 25u);
}
