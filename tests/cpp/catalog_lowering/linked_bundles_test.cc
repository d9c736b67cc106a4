/*
 * Exercises the step that turns registered entries and their segments into one text per locale
 * plus source maps. The helpers build a fragment, register its text under an internal ID and
 * record its segments. Assembly then orders the entries, shifts each segment from its place in the
 * value to its place in the bundle text, and checks formats and ranges. A segment needs its entry
 * registered before assembly. Failures are compared as whole diagnostic JSON with null locations.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "catalog_lowering/linked_bundles.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::assemble_linked_artifacts;
using catalog_lowering::check_linked_artifacts;
using catalog_lowering::LinkedBundles;
using catalog_lowering::LinkedEntryKind;
using catalog_lowering::LoweredFragment;
using catalog_lowering::register_linked_entry;
using catalog_records::CatalogInput;
using format_registry::FormatRegistrySpec;

CatalogInput source_catalog(std::string path, std::string source) {
  CatalogInput catalog;
  catalog.path = std::move(path);
  catalog.source = std::make_shared<const std::string>(std::move(source));
  return catalog;
}

using lowering_fixture::unlocated;

// The verdict of assembling the bundles, which checking them alone must give too.
std::string assembled_verdict(const LinkedBundles& bundles, const FormatRegistrySpec& registry) {
  // Both entry points run on the same bundles, so a check made by one and not by the other fails
  // the test even where the verdict is the expected one.
  const std::string verdict = lowering_fixture::diagnostic_or(assemble_linked_artifacts(bundles, registry));
  EXPECT_EQ(lowering_fixture::diagnostic_or(check_linked_artifacts(bundles, registry)), verdict);
  return verdict;
}

FormatRegistrySpec registry_with_number(std::string name) {
  FormatRegistrySpec registry;
  registry.number.emplace(std::move(name), format_registry::NumberProfile{});
  return registry;
}

// A one-segment fragment: text with a call at [2, 2 + call length).
LoweredFragment placed(std::string_view call, std::string_view kind, std::optional<std::string> detail,
                       std::uint64_t authored_start, std::uint64_t authored_end) {
  // The opening "{ " is two bytes, so the call lands at offset 2. The push appends the call and
  // records its range from the current end of the text, so the closing brace must come after it.
  LoweredFragment fragment{"{ ", {}};
  catalog_lowering::push_lowered_segment(fragment, call, kind, std::move(detail), {authored_start, authored_end});
  fragment.text += " }";
  return fragment;
}

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper only, not the
// calling test.
void link(LinkedBundles& bundles, std::string_view output, std::string_view id, const CatalogInput& catalog,
          std::string_view locale, const LoweredFragment& fragment) {
  // Asks whether registration succeeded, not whether the entry was new: a repeat with equal text
  // holds false in a successful result and passes, which lets a test link one ID several times.
  ASSERT_TRUE(register_linked_entry(bundles, LinkedEntryKind::message, locale, id, fragment.text));
  catalog_lowering::record_generated_segments(bundles, output, id, catalog, locale, fragment);
}

TEST(LinkedBundles, RegisteringTheSameValueTwiceKeepsOneEntry) {
  LinkedBundles bundles;
  // The comparison reads the contained bool: true for a new entry, false for a known one with the
  // same text. Different text under one ID is an error instead.
  EXPECT_EQ(register_linked_entry(bundles, LinkedEntryKind::message, "en", "nelvo-b", "x"), true);
  EXPECT_EQ(register_linked_entry(bundles, LinkedEntryKind::message, "en", "nelvo-b", "x"), false);
  EXPECT_EQ(lowering_fixture::diagnostic_or(
                register_linked_entry(bundles, LinkedEntryKind::message, "en", "nelvo-b", "y")),
            unlocated("I18N_INTERNAL_ID_COLLISION", R"(internal ID \"nelvo-b\" identifies different messages)"));
  ASSERT_TRUE(register_linked_entry(bundles, LinkedEntryKind::term, "en", "nelvo-term-a", "t"));
  EXPECT_EQ(lowering_fixture::diagnostic_or(
                register_linked_entry(bundles, LinkedEntryKind::term, "en", "nelvo-term-a", "u")),
            unlocated("I18N_INTERNAL_ID_COLLISION", R"(internal term ID \"nelvo-term-a\" identifies different terms)"));
  // Another bundle is another namespace.
  ASSERT_TRUE(register_linked_entry(bundles, LinkedEntryKind::message, "de", "nelvo-b", "y"));

  auto linked = assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked);
  const compiled_artifact::TextMap expected{{"de", "nelvo-b = y\n"}, {"en", "nelvo-b = x\nnelvo-term-a = t\n"}};
  EXPECT_EQ(linked->artifacts, expected);
  for (const auto& [locale, text] : linked->artifacts) lowering_fixture::expect_bundle_parses(text);
}

TEST(LinkedBundles, SourceMapsPlaceSegmentsInTheBundleText) {
  const CatalogInput catalog = source_catalog("app/en.ftl", "a = 1\nm = { $name }\n");
  LinkedBundles bundles;
  link(bundles, "m", "nelvo-m", catalog, "en", placed("NELVO_TEXT($name)", "scalar", "name", 12, 17));
  link(bundles, "a", "nelvo-a", catalog, "en", LoweredFragment{"1", {}});
  auto linked = assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked) << lowering_fixture::diagnostic_or(linked);
  const std::string& text = linked->artifacts.at("en");
  EXPECT_EQ(text, "nelvo-a = 1\nnelvo-m = { NELVO_TEXT($name) }\n");
  lowering_fixture::expect_bundle_parses(text);
  ASSERT_EQ(linked->source_maps.size(), 1u);
  const compiled_artifact::SourceMapEntry& entry = linked->source_maps[0];
  const compiled_artifact::SourceMapEntry expected{"m",  "nelvo-m", "app/en.ftl", 12, 17, 2, 7, "en", 24, 41, 2, 13,
                                            "scalar", "name"};
  EXPECT_EQ(entry, expected);
  EXPECT_EQ(text.substr(entry.generated_start, entry.generated_end - entry.generated_start), "NELVO_TEXT($name)");
  EXPECT_EQ(text.substr(entry.generated_start - 2, 2), "{ ");
}

TEST(LinkedBundles, RepeatedSegmentsKeepTheFirstOutput) {
  const CatalogInput catalog = source_catalog("app/en.ftl", "k = { $name }\n");
  LinkedBundles bundles;
  const LoweredFragment fragment = placed("NELVO_TEXT($name)", "scalar", "name", 6, 11);
  link(bundles, "first", "nelvo-k", catalog, "en", fragment);
  // Only the output differs from the call above, so this segment is dropped and a shared entry is
  // mapped once per bundle.
  link(bundles, "second", "nelvo-k", catalog, "en", fragment);
  link(bundles, "second", "nelvo-k", catalog, "fr", fragment);  // another bundle: kept
  auto linked = assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked);
  ASSERT_EQ(linked->source_maps.size(), 2u);
  EXPECT_EQ(linked->source_maps[0].output, "first");
  EXPECT_EQ(linked->source_maps[0].generated_locale, "en");
  EXPECT_EQ(linked->source_maps[1].output, "second");
  EXPECT_EQ(linked->source_maps[1].generated_locale, "fr");
}

TEST(LinkedBundles, SourceMapsSortByLocaleIdPathAuthoredAndGeneratedStart) {
  const CatalogInput a = source_catalog("a.ftl", "0123456789");
  const CatalogInput b = source_catalog("b.ftl", "0123456789");
  LinkedBundles bundles;
  LoweredFragment two{"{ ", {}};
  // The call at authored 5 is generated before the one at authored 1, so the order expected below
  // cannot come from generated positions or insertion.
  catalog_lowering::push_lowered_segment(two, "NELVO_TEXT($y)", "scalar", "y", {5, 6});
  two.text += " }{ ";
  catalog_lowering::push_lowered_segment(two, "NELVO_TEXT($x)", "scalar", "x", {1, 2});
  two.text += " }";
  link(bundles, "o", "nelvo-2", b, "fr", two);
  // Both catalogs map into the one fr entry nelvo-2, which works because the text is identical;
  // the path then decides, a.ftl before b.ftl.
  link(bundles, "o", "nelvo-2", a, "fr", two);
  link(bundles, "o", "nelvo-1", b, "fr", two);
  link(bundles, "o", "nelvo-9", a, "de", two);
  auto linked = assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked);
  std::vector<std::string> order;
  for (const auto& e : linked->source_maps) {
    order.push_back(fmt::format("{} {} {} {}", e.generated_locale, e.internal_id, e.authored_path, e.authored_start));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"de nelvo-9 a.ftl 1", "de nelvo-9 a.ftl 5", "fr nelvo-1 b.ftl 1",
                                             "fr nelvo-1 b.ftl 5", "fr nelvo-2 a.ftl 1", "fr nelvo-2 a.ftl 5",
                                             "fr nelvo-2 b.ftl 1", "fr nelvo-2 b.ftl 5"}));
}

TEST(LinkedBundles, AnEntryIsFoundWhereItStartsNotWhereAnotherValueQuotesIt) {
  const CatalogInput catalog = source_catalog("app/en.ftl", "m = { $name }\n");
  LinkedBundles bundles;
  link(bundles, "a", "nelvo-a", catalog, "en", LoweredFragment{"see nelvo-m = here", {}});
  link(bundles, "m", "nelvo-m", catalog, "en", placed("NELVO_TEXT($name)", "scalar", "name", 4, 9));
  auto linked = assemble_linked_artifacts(bundles, {});
  ASSERT_TRUE(linked);
  const std::string& text = linked->artifacts.at("en");
  const auto& entry = linked->source_maps.at(0);
  EXPECT_EQ(text.substr(entry.generated_start, entry.generated_end - entry.generated_start), "NELVO_TEXT($name)");
  EXPECT_EQ(entry.generated_line, 2u);
}

TEST(LinkedBundles, FormatGate) {
  const CatalogInput catalog = source_catalog("app/en.ftl", "m = { NUMBER($n, profile: \"p\") }\n");
  // The call text is the same in each case, so the verdict follows from the kind and detail
  // recorded with the segment and from the registry.
  const auto gate = [&](std::string_view kind, std::optional<std::string> detail, const FormatRegistrySpec& registry) {
    LinkedBundles bundles;
    link(bundles, "m", "nelvo-m", catalog, "en", placed("NUMBER($n, profile: \"p\")", kind, detail, 6, 31));
    return assembled_verdict(bundles, registry);
  };
  EXPECT_EQ(gate("number", "p", registry_with_number("p")), "ok");
  EXPECT_EQ(gate("number", "p", registry_with_number("q")),
            unlocated("I18N_FORMAT_PROFILE_UNKNOWN", R"(unknown number format profile \"p\")"));
  EXPECT_EQ(gate("number", std::nullopt, registry_with_number("p")),
            unlocated("I18N_FORMAT_PROFILE", "number operation omitted its profile"));
  // The registry has no datetime profile "p" either, yet the refusal of the kind is what gets
  // reported.
  EXPECT_EQ(gate("datetime", "p", registry_with_number("p")),
            unlocated("I18N_FORMAT_UNRATIFIED", "DATETIME in Fluent messages is not available until time-zone "
                                                "conversion and browser parity are checked"));
  EXPECT_EQ(gate("plural-selector", std::nullopt, {}), "ok");
}

TEST(LinkedBundles, SegmentsThatDoNotFitTheirEntryAreInternalErrors) {
  const CatalogInput catalog = source_catalog("p", "x");
  LinkedBundles missing;
  missing.segments.push_back({"m", "nelvo-m", "p", catalog.source, "en", {std::nullopt, "scalar", 0, 1, 0, 1}});
  EXPECT_EQ(assembled_verdict(missing, {}),
            unlocated("I18N_INTERNAL_SOURCE_MAP", R"(generated entry \"nelvo-m\" is missing)"));

  // Start and end are relative to the value, while diagnostics show them shifted by the 5 bytes of
  // "id = ". The value is 3 bytes, "a" and a two-byte é, so the entry with its line feed is 9
  // bytes long.
  const auto range = [&](std::uint64_t start, std::uint64_t end) {
    LinkedBundles bundles;
    EXPECT_TRUE(register_linked_entry(bundles, LinkedEntryKind::message, "en", "id", "a\xC3\xA9"));
    bundles.segments.push_back({"m", "id", "p", catalog.source, "en", {std::nullopt, "scalar", 0, 1, start, end}});
    return assembled_verdict(bundles, {});
  };
  EXPECT_EQ(range(0, 3), "ok");
  EXPECT_EQ(range(3, 4), "ok");  // the line feed
  // Offset 2 lies between the two bytes of é, so the range would cut a character. The next range
  // is reversed, and the last, 5..10, runs past the 9 bytes.
  EXPECT_EQ(range(2, 3), unlocated("I18N_INTERNAL_SOURCE_MAP", "generated operation range 7..8 is invalid"));
  EXPECT_EQ(range(1, 0), unlocated("I18N_INTERNAL_SOURCE_MAP", "generated operation range 6..5 is invalid"));
  EXPECT_EQ(range(0, 5), unlocated("I18N_INTERNAL_SOURCE_MAP", "generated operation range 5..10 is invalid"));
}

}  // namespace
