/*
 * Checks both directions of link units: compiling catalogs into one, and linking one into another
 * compile. The refusal tests build a valid unit from a small library, alter one aspect of it,
 * serialize it and pass it to compile_catalogs inside a request. A recomputed revision lets an
 * altered unit get past the revision check to the check under test. The remaining tests cover
 * diagnostic positions, statistics, catalog order and catalogs that compete for one cache key.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "catalog_driver/catalog_driver.h"
#include "catalog_driver/driver_test_support.h"
#include "catalog_records/link_unit.h"
#include "catalog_source/catalog_source.h"
#include "compiled_artifact/artifact_json.h"
#include "json/reader.h"

namespace {

using catalog_driver::CatalogCache;
using catalog_driver::CompilerState;
using driver_test::Catalog;
using driver_test::Request;
using catalog_records::LinkCatalog;
using catalog_records::LinkUnit;

constexpr std::string_view kLibrarySource = "greeting = Hello\n-brand = Nelvo\nfarewell = Bye\n";

// A unit of one catalog of the package "lib", built from its parse.
// The catalog's parse, made its own to be tampered with.
catalog_records::ParsedCatalog& own_parse(LinkCatalog& catalog) {
  // The catalog points to a const parse that copies of the unit share, so a change needs a private
  // copy. The returned reference stays valid for as long as the catalog keeps pointing to that
  // copy.
  auto own = std::make_shared<catalog_records::ParsedCatalog>(*catalog.parsed);
  catalog.parsed = own;
  return *own;
}

LinkUnit library_unit() {
  catalog_records::CatalogSpec spec;
  spec.path = "lib.ftl";
  spec.package = "lib";
  spec.layer = "base";
  spec.locale = "en";
  spec.source = kLibrarySource;
  auto parsed = catalog_source::parse_authored_catalog(spec);
  EXPECT_TRUE(parsed) << parsed.error().message;
  LinkUnit unit;
  unit.packages = {{"lib", "en", {}}};
  LinkCatalog& catalog = unit.catalogs.emplace_back();
  catalog.path = spec.path;
  catalog.package = spec.package;
  catalog.locale = spec.locale;
  // Copied before the parse is moved into the shared pointer below; a read after the move could
  // find an emptied digest.
  catalog.source_digest = parsed->digest;
  catalog.diagnostic_layout = catalog_records::diagnostic_layout(spec.source);
  catalog.parsed = std::make_shared<const catalog_records::ParsedCatalog>(std::move(*parsed));
  unit.revision = catalog_records::compute_link_unit_revision(unit.packages, unit.catalogs);
  return unit;
}

// Takes the unit by value and recomputes its revision over the packages and catalogs. Without
// this, tampered catalogs would be reported as a revision mismatch and the more specific check
// would not be reached. The schema and compiler versions are not inputs to the revision.
std::string sealed(LinkUnit unit) {
  unit.revision = catalog_records::compute_link_unit_revision(unit.packages, unit.catalogs);
  return catalog_records::write_link_unit_json(unit);
}

catalog_driver::Result<compiled_artifact::CompileResult> link(CatalogCache& cache, std::vector<std::string> units) {
  Request request;
  request.catalogs = {{.path = "app.ftl", .source = "# app\n"}};
  // The layer is chosen here by the request that uses the unit, which is why results show "vendor"
  // although the library was parsed with layer "base".
  for (auto& unit : units) request.link_units.push_back({.artifact_json = std::move(unit), .layer = "vendor"});
  auto read = catalog_records::read_compile_request(request.json());
  EXPECT_TRUE(read) << read.error().text();
  return catalog_driver::compile_catalogs(cache, std::move(*read));
}

// One refusal case: tamper receives a fresh valid unit and returns the text to link, and code and
// message are what the compile must report for it.
struct Tampering {
  const char* name;
  std::function<std::string(LinkUnit)> tamper;
  const char* code;
  const char* message;
};

class LinkUnitChecks : public testing::TestWithParam<Tampering> {};

TEST_P(LinkUnitChecks, RefusedInCheckOrder) {
  CatalogCache cache;
  auto result = link(cache, {GetParam().tamper(library_unit())});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, GetParam().code);
  EXPECT_EQ(result.error().message, GetParam().message);
  // The bidi error concerns a place in the authored catalog and so carries a path; the other
  // refusals concern the unit as a whole and must leave it unset.
  if (result.error().code != "I18N_BIDI_CONTROL_CATALOG") {
    EXPECT_FALSE(result.error().path);
  }
  EXPECT_TRUE(cache.empty()) << "linking fails before the cache step";
}

// The cases follow the order of the checks. The first is not even complete JSON: "[1," has three
// characters, so the end of input is reported at column 4. The last argument turns the case name
// into the test name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Linking, LinkUnitChecks,
    testing::Values(
        Tampering{"not_json", [](LinkUnit) { return std::string("[1,"); }, "I18N_LINK_UNIT_JSON",
                  "invalid compiled link unit: EOF while parsing a list at line 1 column 4"},
        Tampering{"schema_before_compiler",
                  [](LinkUnit unit) {
                    // Both versions are wrong here, so getting the schema error shows that the
                    // schema is checked first.
                    unit.schema_version = 2;
                    unit.compiler_version = "0.1.1";
                    return sealed(std::move(unit));
                  },
                  "I18N_LINK_UNIT_SCHEMA", "expected link-unit schema 1, got 2"},
        Tampering{"compiler_with_a_right_revision",
                  [](LinkUnit unit) {
                    unit.compiler_version = "0.1.1";
                    return sealed(std::move(unit));
                  },
                  "I18N_LINK_UNIT_COMPILER", "link unit uses compiler \"0.1.1\", expected \"0.1.0\""},
        Tampering{"edited_text",
                  [](LinkUnit unit) {
                    std::string text = catalog_records::write_link_unit_json(unit);
                    // Edits the serialized text and leaves the stored revision as it was, so the
                    // contents no longer match it.
                    text.replace(text.find("Hello"), 5, "Hallo");
                    return text;
                  },
                  "I18N_LINK_UNIT_REVISION", "link-unit semantic revision does not match its contents"},
        Tampering{"source_digest",
                  [](LinkUnit unit) {
                    // Picks a character that is sure to differ: "a" becomes "b" and anything else
                    // becomes "a". The digest inside the parse keeps its old value, so the two
                    // disagree.
                    unit.catalogs[0].source_digest[0] = unit.catalogs[0].source_digest[0] == 'a' ? 'b' : 'a';
                    return sealed(std::move(unit));
                  },
                  "I18N_LINK_UNIT_SOURCE_DIGEST", "link catalog \"lib.ftl\" has inconsistent source digests"},
        Tampering{"message_key",
                  [](LinkUnit unit) {
                    auto& messages = own_parse(unit.catalogs[0]).messages;
                    // Extracting the node allows the key to be changed in place while the message
                    // under it still calls itself "farewell".
                    auto node = messages.extract("farewell");
                    node.key() = "goodbye";
                    messages.insert(std::move(node));
                    return sealed(std::move(unit));
                  },
                  "I18N_LINK_UNIT_MESSAGE_ID", "link catalog \"lib.ftl\" has inconsistent message metadata"},
        Tampering{"term_key",
                  [](LinkUnit unit) {
                    auto& terms = own_parse(unit.catalogs[0]).terms;
                    auto node = terms.extract("brand");
                    // Terms are keyed without their leading dash, so adding it is enough to make
                    // key and term disagree.
                    node.key() = "-brand";
                    terms.insert(std::move(node));
                    return sealed(std::move(unit));
                  },
                  "I18N_LINK_UNIT_TERM_ID", "link catalog \"lib.ftl\" has inconsistent term metadata"},
        Tampering{"bidi_control",
                  [](LinkUnit unit) {
                    auto& value = *own_parse(unit.catalogs[0]).messages.at("farewell").value;
                    auto& text = std::get<fluent::TextElement>(value.elements[0]).value;
                    // U+202E is a bidi control that takes three bytes in UTF-8, as many as the
                    // "Bye" it replaces. The old start and end are kept so that the error can
                    // still be placed.
                    text = *fluent::SourceSlice::from_text("\u202e", text.start(), text.end());
                    return sealed(std::move(unit));
                  },
                  "I18N_BIDI_CONTROL_CATALOG", "compiled Fluent text contains a prohibited bidi-control character"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkUnitChecks, BidiDiagnosticIsPlacedInTheAuthoredLayout) {
  LinkUnit unit = library_unit();
  auto& value = *own_parse(unit.catalogs[0]).messages.at("farewell").value;
  auto& text = std::get<fluent::TextElement>(value.elements[0]).value;
  text = *fluent::SourceSlice::from_text("\u202e", text.start(), text.end());
  CatalogCache cache;
  auto result = link(cache, {sealed(std::move(unit))});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().path, "lib.ftl");
  // "farewell" is on the third line of the library source, and the 11 characters of "farewell = "
  // put its text at column 12.
  EXPECT_EQ(result.error().line, 3u);
  EXPECT_EQ(result.error().column, 12u);
  EXPECT_EQ(result.error().message_id, "farewell");
}

TEST(LinkUnitChecks, ValidUnitIsLinkedAndCountedNowhere) {
  CatalogCache cache;
  auto result = link(cache, {sealed(library_unit())});
  ASSERT_TRUE(result) << result.error().message;
  // The one parsed catalog is app.ftl; the unit arrives already parsed and adds nothing to this
  // count.
  EXPECT_EQ(result->stats.parsed_catalogs, 1u);
  EXPECT_EQ(cache.size(), 1u) << "only the request's own catalog is cached";
  const compiled_artifact::ManifestEntry& entry = result->manifest.at("en").at("farewell");
  EXPECT_EQ(entry.owner, "lib");
  EXPECT_EQ(entry.selected_layer, "vendor");
  EXPECT_EQ(entry.definition_path, "lib.ftl");
  EXPECT_EQ(entry.definition_line, 3u);
  // The two outputs are "greeting" and "farewell". The library's term is not an output, and
  // app.ftl holds only a comment.
  EXPECT_EQ(result->stats.linked_outputs, 2u);
}

TEST(LinkUnitChecks, SameUnitTwiceFailsInTheGraph) {
  CatalogCache cache;
  auto result = link(cache, {sealed(library_unit()), sealed(library_unit())});
  ASSERT_FALSE(result);
  // Each copy passes the unit checks by itself, so the failure must carry a code from a later
  // stage.
  EXPECT_FALSE(result.error().code.starts_with("I18N_LINK_UNIT")) << result.error().code;
}

Request two_catalogs_in(std::vector<std::string> paths) {
  Request request;
  // The source is derived from the path, so different paths get different texts and a repeated
  // path gets an identical one.
  for (auto& path : paths) request.catalogs.push_back({.path = path, .source = "# " + path + "\n"});
  return request;
}

TEST(CompileLinkUnit, CatalogsInCacheKeyOrderWhateverTheRequestOrder) {
  CompilerState state;
  auto first = state.compile_link_unit(two_catalogs_in({"b.ftl", "a.ftl"}).json());
  ASSERT_TRUE(first) << first.error().message;
  // Uses the same state again, so the text must also be unaffected by catalogs already in the
  // cache.
  auto second = state.compile_link_unit(two_catalogs_in({"a.ftl", "b.ftl"}).json());
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  auto unit = catalog_records::read_link_unit(*first);
  ASSERT_TRUE(unit);
  ASSERT_EQ(unit->catalogs.size(), 2u);
  EXPECT_EQ(unit->catalogs[0].path, "a.ftl");
  // The layout keeps only the shape of the source: the seven characters of "# b.ftl" become seven
  // spaces and the line break stays.
  EXPECT_EQ(unit->catalogs[1].diagnostic_layout, "       \n");
  EXPECT_EQ(unit->revision, catalog_records::compute_link_unit_revision(unit->packages, unit->catalogs));
}

TEST(CompileLinkUnit, UnitLinksIntoAnotherCompile) {
  CompilerState library;
  Request request = two_catalogs_in({"lib.ftl"});
  // The package and its catalog are renamed together, since the catalog refers to the package by
  // name.
  request.packages[0].name = "lib";
  request.catalogs[0].package = "lib";
  auto unit = library.compile_link_unit(request.json());
  ASSERT_TRUE(unit) << unit.error().message;

  CompilerState app;
  Request linking = two_catalogs_in({"app.ftl"});
  linking.link_units.push_back({.artifact_json = *unit, .layer = "vendor", .precedence = -2});
  auto artifact = app.compile_artifact(linking.json());
  ASSERT_TRUE(artifact) << artifact.error().message;
  json::Reader reader(*artifact);
  auto result = compiled_artifact::read_compile_result(reader);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->stats.parsed_catalogs, 1u);
}

TEST(CollectLinkCatalogs, TwoCatalogsOfOneKeyWereNotBothRetained) {
  CompilerState state;
  Request request = two_catalogs_in({"a.ftl", "a.ftl"});
  // The two catalogs now differ only in their source. They compete for one cache entry, so one of
  // the checked texts is gone when the unit is collected.
  request.catalogs[1].source = "# another text\n";
  auto unit = state.compile_link_unit(request.json());
  ASSERT_FALSE(unit);
  EXPECT_EQ(unit.error().code, "I18N_LINK_UNIT_CACHE");
  EXPECT_EQ(unit.error().message, "checked catalog \"a.ftl\" was not retained");

  request.catalogs[1].source = request.catalogs[0].source;  // identical duplicates lose nothing
  EXPECT_TRUE(state.compile_link_unit(request.json()));
}

}  // namespace
