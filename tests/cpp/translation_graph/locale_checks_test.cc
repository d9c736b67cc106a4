/*
 * Checks how the locales of a compile request are validated and how fallback chains are expanded.
 * The table test builds a request and its inputs from one case, runs the locale check and compares
 * the first error, or its absence, with what the case expects. The expansion tests call the
 * function directly on a fallback map, with a chain that already holds the starting locale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_fixtures.h"

namespace {

using namespace graph_fixtures;

// A case without an error expects the check to succeed. Paths in catalogs go into the request and,
// with a bad locale, into the inputs as well; those in linked go into the inputs alone.
struct LocaleCase {
  std::string name;
  std::vector<std::string> active;
  std::vector<PackageSpec> packages;
  std::vector<std::pair<std::string, std::string>> catalogs;  // path, locale
  translation_graph::FallbackMap fallbacks;
  std::optional<I18nDiagnostic> error;
  std::vector<std::pair<std::string, std::string>> linked = {};  // path, locale
};

void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.name; }

class LocaleTable : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTable, ChecksInOrder) {
  const LocaleCase& c = GetParam();
  CompileRequest request;
  request.active_locales = c.active;
  request.packages = c.packages;
  request.fallbacks = c.fallbacks;
  for (const auto& [path, locale] : c.catalogs) {
    catalog_records::CatalogSpec spec;
    spec.path = path;
    spec.locale = locale;
    request.catalogs.push_back(spec);
  }
  // Linked inputs are placed ahead of the copies of the request's catalogs, so the position in
  // this list does not match the order of the request.
  std::vector<CatalogInput> inputs;
  for (const auto& [path, locale] : c.linked) {
    CatalogInput input;
    input.path = path;
    input.locale = locale;
    input.linked = true;
    inputs.push_back(input);
  }
  // A request catalog already among the inputs is checked once, in request order.
  for (const auto& [path, locale] : c.catalogs) {
    // The locale is deliberately invalid. If the check read it from this input instead of from the
    // request's entry for the same path, even the cases that expect success would fail.
    CatalogInput input;
    input.path = path;
    input.locale = "not a locale";
    inputs.push_back(input);
  }
  auto checked = translation_graph::check_compile_locales(request, inputs);
  if (c.error) {
    // This must be fatal, because reading error() from a result that holds a value is undefined
    // behaviour.
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), *c.error);
  } else {
    EXPECT_TRUE(checked.has_value()) << checked.error().message;
  }
}

// Several cases hold two faults to pin which one is reported. In {"de", "DE"} the second entry is
// the same locale once canonical, yet the spelling is reported and not the repeat. In
// fallback_keys_in_byte_order, "fr" is written first and repeats a target, but "de" sorts before
// it, so its undeclared "xx" wins. The successful cases show what declares a locale besides the
// active list: a package's source locale, a request catalog or a linked catalog.
INSTANTIATE_TEST_SUITE_P(
    Steps, LocaleTable,
    ::testing::Values(
        LocaleCase{"all_declared", {"en", "de"}, {{"app", "en", {}}}, {{"a.ftl", "fr"}},
                   {{"de", {"en"}}, {"fr", {"de", "en"}}}, std::nullopt},
        LocaleCase{"active_duplicate", {"de", "de"}, {}, {}, {},
                   diagnostic("I18N_ACTIVE_LOCALE_DUPLICATE", "active locale de is declared more than once")},
        LocaleCase{"noncanonical_before_duplicate", {"de", "DE"}, {}, {}, {},
                   diagnostic("I18N_LOCALE_NONCANONICAL", "active_locales must use canonical locale \"de\", got \"DE\"")},
        LocaleCase{"package_source_locale", {"en"}, {{"app", "en", {}}, {"lib", "en_US", {}}}, {}, {},
                   diagnostic("I18N_LOCALE_INVALID",
                              "package lib source_locale contains invalid locale \"en_US\": The given language subtag is invalid")},
        LocaleCase{"catalog_locale_names_the_quoted_path", {"en"}, {}, {{"app/\"x\".ftl", "en-us"}}, {},
                   diagnostic("I18N_LOCALE_NONCANONICAL",
                              "catalog \"app/\\\"x\\\".ftl\" locale must use canonical locale \"en-US\", got \"en-us\"")},
        LocaleCase{"linked_catalog_after_request_catalogs", {"en"}, {}, {{"a.ftl", "en"}}, {},
                   diagnostic("I18N_LOCALE_INVALID",
                              "catalog \"linked.ftl\" locale contains invalid locale \"\": The given language subtag is invalid"),
                   {{"linked.ftl", ""}}},
        LocaleCase{"fallback_key_may_be_a_source_locale_only", {"en"}, {{"app", "it", {}}}, {},
                   {{"it", {"en"}}}, std::nullopt},
        LocaleCase{"fallback_key_may_be_a_linked_catalog_locale", {"en"}, {}, {}, {{"pt", {"en"}}}, std::nullopt,
                   {{"linked.ftl", "pt"}}},
        LocaleCase{"fallback_key_noncanonical", {"en"}, {}, {}, {{"EN", {"en"}}},
                   diagnostic("I18N_LOCALE_NONCANONICAL", "fallback locale must use canonical locale \"en\", got \"EN\"")},
        LocaleCase{"fallback_key_undeclared", {"en"}, {}, {}, {{"de", {"en"}}},
                   diagnostic("I18N_FALLBACK_UNKNOWN_LOCALE", "fallback graph names undeclared locale de")},
        LocaleCase{"fallback_target_noncanonical", {"en", "fr"}, {}, {}, {{"fr", {"en", "En"}}},
                   diagnostic("I18N_LOCALE_NONCANONICAL", "fallbacks[fr] must use canonical locale \"en\", got \"En\"")},
        LocaleCase{"fallback_target_undeclared", {"en", "fr"}, {}, {}, {{"fr", {"en", "it"}}},
                   diagnostic("I18N_FALLBACK_UNKNOWN_LOCALE", "fallback graph names undeclared locale it")},
        LocaleCase{"fallback_target_repeated", {"de", "fr"}, {}, {}, {{"fr", {"de", "de"}}},
                   diagnostic("I18N_FALLBACK_DUPLICATE", "fallback de is repeated for fr")},
        LocaleCase{"fallback_keys_in_byte_order", {"de", "fr"}, {}, {}, {{"fr", {"de", "de"}}, {"de", {"xx"}}},
                   diagnostic("I18N_FALLBACK_UNKNOWN_LOCALE", "fallback graph names undeclared locale xx")}),
    [](const ::testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

// The second chain shows the order. From de-CH the walk enters de-AT, whose targets give de and
// then fr; fr leads to fr-CA and on to en. The later mentions of de and en are already in the
// chain and add nothing.
TEST(ExpandFallbackLocales, DepthFirstEachLocaleOnceAtItsFirstPlace) {
  const translation_graph::FallbackMap fallbacks = {
      {"fr", {"fr-CA", "en"}}, {"fr-CA", {"en", "de"}}, {"de-CH", {"de-AT", "de"}}, {"de-AT", {"de", "fr"}}};
  std::vector<std::string> chain = {"fr"};
  translation_graph::expand_fallback_locales(fallbacks, "fr", chain);
  EXPECT_EQ(chain, (std::vector<std::string>{"fr", "fr-CA", "en", "de"}));
  chain = {"de-CH"};
  translation_graph::expand_fallback_locales(fallbacks, "de-CH", chain);
  EXPECT_EQ(chain, (std::vector<std::string>{"de-CH", "de-AT", "de", "fr", "fr-CA", "en"}));
  // A locale with no entry in the map leaves the chain as it was.
  chain = {"it"};
  translation_graph::expand_fallback_locales(fallbacks, "it", chain);
  EXPECT_EQ(chain, (std::vector<std::string>{"it"}));
}

// One stack frame per link would nest 50,000 deep here. Each locale also falls back to l0, so the
// walk meets a locale it has already listed at every step and has to pass over it.
TEST(ExpandFallbackLocales, LongChainsNeedNoDeepRecursion) {
  translation_graph::FallbackMap fallbacks;
  for (int i = 0; i < 50000; ++i) fallbacks["l" + std::to_string(i)] = {"l" + std::to_string(i + 1), "l0"};
  std::vector<std::string> chain = {"l0"};
  translation_graph::expand_fallback_locales(fallbacks, "l0", chain);
  // The links run from l0 to l50000. The last has no entry of its own but is still listed, which
  // makes 50,001.
  ASSERT_EQ(chain.size(), 50001u);
  EXPECT_EQ(chain.back(), "l50000");
}

}  // namespace
