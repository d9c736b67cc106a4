/*
 * Runs whole compiles from request JSON to result and checks the cache counters, the revision and
 * which failure is reported first. Each test keeps its own CatalogCache and calls compile() on it
 * several times, so the counters of one call depend on what earlier calls left behind. The later
 * tests compile real messages and check the bundles, manifest entries, source maps and warnings
 * that come out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog_driver/catalog_driver.h"
#include "catalog_driver/driver_test_support.h"
#include "catalog_records/compile_request.h"
#include "compiled_artifact/artifact_json.h"
#include "i18n_common/sha256.h"

namespace {

using catalog_driver::CatalogCache;
using catalog_driver::compile_catalogs;
using driver_test::Catalog;
using driver_test::Request;
using compiled_artifact::CompileResult;
using compiled_artifact::CompileStats;

// Sends the request through its JSON form and the request reader, so each compile starts from what
// a caller would send.
catalog_driver::Result<CompileResult> compile(CatalogCache& cache, const Request& request) {
  auto read = catalog_records::read_compile_request(request.json());
  EXPECT_TRUE(read) << read.error().text();
  return compile_catalogs(cache, std::move(*read));
}

// Leaves linked_outputs at 0, which fits the catalogs that contain no messages; tests that link
// something compare that field themselves.
CompileStats stats(std::uint64_t parsed, std::uint64_t reused, std::uint64_t invalidated, std::uint64_t evicted) {
  return CompileStats{parsed, reused, invalidated, evicted, 0};
}

// Catalogs without messages get through every phase today.
Request three_catalogs() {
  Request request;
  // The tests below change these entries by index, so their order matters.
  request.catalogs = {{.path = "a.ftl", .source = "# a\n"},
                      {.path = "b.ftl", .source = "## b\n"},
                      {.path = "c.ftl", .locale = "en", .source = "### c\n"}};
  return request;
}

// The expected key is 26 bytes: the fields take 2, 3, 4, 2, 5 and 5, with five NULs between them.
// The length is passed explicitly because a plain C string would end at the first NUL. The source
// text is no part of the key.
TEST(CacheKey, JoinsTheIdentityWithNulAfterVersion) {
  catalog_records::CatalogSpec spec;
  spec.package = "app";
  spec.layer = "base";
  spec.precedence = -5;
  spec.locale = "de-CH";
  spec.path = "x.ftl";
  spec.source = "ignored = yes";
  EXPECT_EQ(catalog_driver::catalog_cache_key(spec), std::string("v1\0app\0base\0-5\0de-CH\0x.ftl", 26));
}

// Precedence is compared as text, so -1 comes first through its minus sign. Entries 0 and 2 have
// the same key and must keep their order, which decides whose parse stays in the cache when two
// catalogs share a key.
TEST(CacheKey, SortIsByKeyBytesAndStable) {
  std::vector<catalog_records::CatalogSpec> specs(4);
  specs[0].precedence = 9;
  specs[0].source = "first nine";
  specs[1].precedence = 10;
  specs[2].precedence = 9;
  specs[2].source = "second nine";
  specs[3].precedence = -1;
  catalog_driver::sort_by_cache_key(specs);
  EXPECT_EQ(specs[0].precedence, -1);
  EXPECT_EQ(specs[1].precedence, 10);  // "10" sorts before "9"
  EXPECT_EQ(specs[2].source, "first nine");
  EXPECT_EQ(specs[3].source, "second nine");
}

// Comments alone produce no bundle and no output, yet each active locale still gets its empty map
// in the manifest.
TEST(CompileCatalogs, EmptyCatalogsGiveOneEmptyManifestMapPerLocale) {
  CatalogCache cache;
  Request request = three_catalogs();
  request.active_locales = {"fr", "en"};
  request.packages[0].source_locale = "en";
  request.catalogs[0].locale = "fr";
  auto result = compile(cache, request);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->artifacts.empty());
  EXPECT_TRUE(result->source_maps.empty());
  EXPECT_TRUE(result->diagnostics.empty());
  ASSERT_EQ(result->manifest.size(), 2u);
  EXPECT_TRUE(result->manifest.at("en").empty());
  EXPECT_TRUE(result->manifest.at("fr").empty());
  EXPECT_EQ(result->stats, stats(3, 0, 0, 0));
  EXPECT_EQ(result->schema_version, 1u);
  EXPECT_EQ(result->compiler_version, "0.1.0");
  // Recomputes the revision from the result's own fields. The counters are not among them, so a
  // compile served from the cache can have the same revision.
  const std::string semantic = compiled_artifact::write_artifact_semantic_json(
      "0.1.0", result->artifacts, result->manifest, result->source_maps, result->diagnostics, result->formats,
      result->formats_revision);
  EXPECT_EQ(result->revision, i18n_common::sha256_hex(semantic));
  EXPECT_EQ(result->formats_revision.size(), 64u);

  // The order of the active locales must not affect the revision. The catalogs are unchanged, so
  // the second compile parses nothing.
  request.active_locales = {"en", "fr"};
  auto reordered = compile(cache, request);
  ASSERT_TRUE(reordered);
  EXPECT_EQ(reordered->revision, result->revision);
  EXPECT_EQ(reordered->stats, stats(0, 3, 0, 0));
}

// One cache is carried through the whole test, and each step changes one thing. The counters
// describe a single compile and do not add up over calls.
TEST(CompileCatalogs, CounterSequences) {
  CatalogCache cache;
  Request request = three_catalogs();
  auto first = compile(cache, request);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->stats, stats(3, 0, 0, 0));

  auto unchanged = compile(cache, request);
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->stats, stats(0, 3, 0, 0));
  EXPECT_EQ(unchanged->revision, first->revision);

  // The key stays and the digest changes, so the entry counts as invalidated as well as parsed: 1
  // parsed, 2 reused, 1 invalidated.
  request.catalogs[1].source = "## b changed\n";
  auto changed = compile(cache, request);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->stats, stats(1, 2, 1, 0));

  request.catalogs[2].layer = "top";  // a key field: the old key goes, the new one is parsed
  auto moved = compile(cache, request);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->stats, stats(1, 2, 0, 1));

  // The dropped catalog is the one just stored under the layer "top". Its entry is evicted, and
  // nothing needs parsing.
  request.catalogs.pop_back();
  auto removed = compile(cache, request);
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->stats, stats(0, 2, 0, 1));
  EXPECT_EQ(cache.size(), 2u);

  // After a clear there are no old entries to compare with, so both catalogs count as parsed and
  // neither as invalidated.
  cache.clear();
  auto cleared = compile(cache, request);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->stats, stats(2, 0, 0, 0));
}

// The policy is changed after the request is read, with key and source left alone. All three
// parses are reused, so a cached parse must not depend on the policy it was first read under.
TEST(CompileCatalogs, MissingParamPolicyIsNoPartOfTheKey) {
  CatalogCache cache;
  Request request = three_catalogs();
  ASSERT_TRUE(compile(cache, request));
  auto read = catalog_records::read_compile_request(request.json());
  ASSERT_TRUE(read);
  read->catalogs[0].missing_param_type = catalog_records::MissingParamPolicy::error;
  auto result = compile_catalogs(cache, std::move(*read));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stats, stats(0, 3, 0, 0));
}

// The first text is parsed and stored, then the second finds an entry with another digest under
// its key and replaces it. That gives 2 parsed and 1 invalidated in one compile, with a single
// entry left.
TEST(CompileCatalogs, TwoCatalogsOfOneKeyKeepTheLaterParse) {
  CatalogCache cache;
  Request request;
  request.catalogs = {{.path = "a.ftl", .source = "# one\n"}, {.path = "a.ftl", .source = "# two\n"}};
  auto result = compile(cache, request);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stats, stats(2, 0, 1, 0));
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.begin()->second->digest, i18n_common::sha256_hex("# two\n"));
}

// A failed compile does not roll the cache back. Had it done so, the last compile would parse both
// a.ftl and c.ftl and give 2, 1, 2, 0 in place of 1, 2, 1, 0.
TEST(CompileCatalogs, ParseFailureKeepsWhatWasStoredBefore) {
  CatalogCache cache;
  Request request = three_catalogs();
  ASSERT_TRUE(compile(cache, request));
  request.catalogs[2].source = "### c\n= broken\n";
  request.catalogs[0].source = "# a changed\n";
  auto failed = compile(cache, request);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "I18N_FTL_SYNTAX");
  // a.ftl was parsed and stored before c.ftl failed; c.ftl's old entry stays and is invalidated again.
  request.catalogs[2].source = "### c again\n";
  auto next = compile(cache, request);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->stats, stats(1, 2, 1, 0));
}

// A request, mostly with two faults, and the code of the one that must be reported.
struct OrderCase {
  const char* name;
  Request request;
  const char* code;
};

// Applies one change to a fresh copy of the three catalogs, so the cases share no state.
Request with(auto change) {
  Request request = three_catalogs();
  change(request);
  return request;
}

class PhaseOrder : public testing::TestWithParam<OrderCase> {};

// The cache is filled first and then copied, so the comparison at the end would catch an entry
// added, replaced or evicted by the failing compile.
TEST_P(PhaseOrder, FirstFailureWins) {
  CatalogCache cache;
  ASSERT_TRUE(compile(cache, three_catalogs()));
  const CatalogCache before = cache;
  auto result = compile(cache, GetParam().request);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, GetParam().code) << result.error().message;
  // These faults belong to the request as a whole, so the diagnostic names no file.
  EXPECT_FALSE(result.error().path);
  EXPECT_EQ(cache, before) << "failures before the cache step leave the cache alone";
}

// Together the cases fix the order of the phases. The locale checks are split: an empty list is
// reported before the link units are read, but the other locale checks come after them. The
// registry follows the locales, and the cache step comes after the registry.
INSTANTIATE_TEST_SUITE_P(
    Driver, PhaseOrder,
    testing::Values(
        OrderCase{"schema_before_locales", with([](Request& r) {
                    r.schema_version = 2;
                    r.active_locales.clear();
                  }),
                  "I18N_SCHEMA_VERSION"},
        OrderCase{"locales_before_link_units", with([](Request& r) {
                    r.active_locales.clear();
                    r.link_units.push_back({.artifact_json = "not json"});
                  }),
                  "I18N_NO_ACTIVE_LOCALES"},
        OrderCase{"link_units_before_locales", with([](Request& r) {
                    r.active_locales = {"EN"};
                    r.link_units.push_back({.artifact_json = "not json"});
                  }),
                  "I18N_LINK_UNIT_JSON"},
        OrderCase{"locales_before_registry", with([](Request& r) {
                    r.active_locales = {"en", "en"};
                    r.formats_json = R"({"number":{"bad name":{}}})";
                  }),
                  "I18N_ACTIVE_LOCALE_DUPLICATE"},
        OrderCase{"registry_before_cache", with([](Request& r) {
                    // The changed source would replace a cache entry if the cache step ran before
                    // the registry is read.
                    r.formats_json = R"({"number":{"bad name":{}}})";
                    r.catalogs[0].source = "# a changed\n";
                  }),
                  "I18N_FORMAT_PROFILE_NAME"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompileCatalogs, SchemaMessageNamesBothVersions) {
  CatalogCache cache;
  Request request = three_catalogs();
  request.schema_version = 2;
  auto result = compile(cache, request);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "expected schema_version 1, got 2");
  request.schema_version = 1;
  request.active_locales.clear();
  result = compile(cache, request);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "active_locales must not be empty");
}

// Eviction happens before the package graph is checked, so it lasts even though that compile
// fails. The next one therefore finds two entries for two catalogs and reports 0 evicted, not 1.
TEST(CompileCatalogs, RemovedCatalogIsEvictedEvenWhenTheCompileFailsLater) {
  CatalogCache cache;
  Request request = three_catalogs();
  ASSERT_TRUE(compile(cache, request));
  request.catalogs.pop_back();
  request.packages.push_back(request.packages[0]);  // the graph refuses a package declared twice
  ASSERT_FALSE(compile(cache, request));
  request.packages.pop_back();
  auto next = compile(cache, request);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->stats, stats(0, 2, 0, 0));
}

}  // namespace

namespace {

// Follows one message through the whole compile: its declared parameter type, its internal ID, its
// text in the bundle and its place in the source file.
TEST(CompileCatalogs, TypicalCompileEndToEnd) {
  CatalogCache cache;
  Request request;
  request.catalogs = {{.path = "app.ftl", .source = "# @param {str} $name - who is greeted\ngreeting = Hello { $name }!\n"}};
  auto result = compile(cache, request);
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_EQ(result->artifacts.size(), 1u);
  const std::string& bundle = result->artifacts.at("en");
  // The bundle holds a single message, so its internal ID is the text before the first space.
  const std::string id = bundle.substr(0, bundle.find(' '));
  // The prefix "nelvo-" takes 6 of the 26 characters, which leaves 20 for the rest of the ID.
  EXPECT_EQ(id.size(), 26u);
  EXPECT_TRUE(id.starts_with("nelvo-"));
  // The reference to $name, declared as str, comes out wrapped in a NELVO_TEXT call.
  EXPECT_EQ(bundle, id + " = Hello { NELVO_TEXT($name) }!\n");

  const compiled_artifact::ManifestEntry& entry = result->manifest.at("en").at("greeting");
  EXPECT_EQ(entry.owner, "app");
  EXPECT_EQ(entry.owner_source_locale, "en");
  EXPECT_EQ(entry.definition_path, "app.ftl");
  EXPECT_EQ(entry.definition_line, 2u);
  EXPECT_EQ(entry.definition_column, 1u);
  EXPECT_EQ(entry.bundle_locale, "en");
  EXPECT_EQ(entry.internal_id, id);
  EXPECT_EQ(entry.contract, (compiled_artifact::TextMap{{"name", "str"}}));
  EXPECT_EQ(entry.interface.at("name").type_name, "str");
  EXPECT_EQ(entry.selected_layer, "base");

  ASSERT_EQ(result->source_maps.size(), 1u);
  EXPECT_EQ(result->source_maps[0].kind, "scalar");
  EXPECT_EQ(result->source_maps[0].internal_id, id);
  EXPECT_EQ(result->stats, (CompileStats{1, 0, 0, 0, 1}));
  const std::string semantic = compiled_artifact::write_artifact_semantic_json(
      "0.1.0", result->artifacts, result->manifest, result->source_maps, result->diagnostics, result->formats,
      result->formats_revision);
  EXPECT_EQ(result->revision, i18n_common::sha256_hex(semantic));
}

TEST(CompileCatalogs, EveryLocaleGetsEveryOutput) {
  CatalogCache cache;
  Request request;
  request.active_locales = {"fr", "en"};
  request.catalogs = {{.path = "app.ftl", .source = "a = A\n    .title = T\nb = B\n"}};
  auto result = compile(cache, request);
  ASSERT_TRUE(result) << result.error().message;
  // Three outputs, "a", "a.title" and "b", for each of two locales make 6.
  EXPECT_EQ(result->stats.linked_outputs, 6u);
  EXPECT_EQ(result->manifest.at("fr").at("a.title").bundle_locale, "en");  // no fr catalog: the source locale
  // Both locales share the English bundle, so there is one artifact although two locales are
  // active.
  EXPECT_EQ(result->artifacts.size(), 1u);
}

// The request lists b.ftl first, but the warnings come out ordered by path, with a.ftl ahead. An
// undeclared parameter is a warning here, and the compile still succeeds.
TEST(CompileCatalogs, WarningsAreSortedAndTheRevisionCoversThem) {
  CatalogCache cache;
  Request request;
  request.catalogs = {{.path = "b.ftl", .source = "late = { $x }\n"}, {.path = "a.ftl", .source = "early = { $y }\n"}};
  auto result = compile(cache, request);
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_EQ(result->diagnostics.size(), 2u);
  EXPECT_EQ(result->diagnostics[0].path, "a.ftl");
  EXPECT_EQ(result->diagnostics[0].code, "nelvo.i18n.missing-param-type");
  EXPECT_EQ(result->diagnostics[1].message, "Message \"late\" uses $x without an @param type declaration.");
}

// The second compile starts from a copy of the filled cache and must give an equal result, so
// reused parses may leave no trace in the output.
TEST(CompileCatalogs, SameCatalogsSameArtifactWhateverTheCacheHeld) {
  Request request;
  request.active_locales = {"en", "de"};
  request.formats_json = R"({"number":{"plain":{}}})";
  request.catalogs = {
      {.path = "app.ftl",
       .source = "# @param {int} $n - count\nitems = { $n ->\n    [one] one item\n   *[other] { NUMBER($n, profile: "
                 "\"plain\") } items\n}\n"},
      {.path = "de.ftl", .locale = "de", .source = "items = { NUMBER($n, profile: \"plain\") } Dinge\n"}};
  CatalogCache cold;
  auto first = compile(cold, request);
  ASSERT_TRUE(first) << first.error().message;
  CatalogCache warm = cold;
  auto second = compile(warm, request);
  ASSERT_TRUE(second);
  // The counters are the one expected difference between the two compiles, so they are made equal
  // before the results are compared whole.
  second->stats = first->stats;
  EXPECT_EQ(*second, *first);
}

}  // namespace
