/*
 * Checks the JSON form of a compile result: the writers byte for byte, the readers with their
 * error messages, and the revision, a SHA-256 digest over part of the written text. Most tests
 * start from `sample_result`, write it, and then read, cut, alter or digest that text. Small edits
 * to `kEmptyResult` and the record constants below supply the refusal cases. The order inside a
 * result matters: the registry digest and the diagnostics have to be in place before the revision
 * is computed, and a later change to a digested field makes that revision stale.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiled_artifact/artifact_json.h"
#include "compiled_artifact/compile_result.h"
#include "format_registry/format_registry_json.h"
#include "i18n_common/sha256.h"
#include "json/reader.h"
#include "json/records.h"

namespace {

using compiled_artifact::CompileResult;
using compiled_artifact::CompilerDiagnostic;
using compiled_artifact::Manifest;
using compiled_artifact::ManifestEntry;
using compiled_artifact::ParameterDeclarationMetadata;
using compiled_artifact::ParameterMetadata;
using compiled_artifact::SourceMapEntry;

// The largest value a 64-bit field can hold. Neither a signed 64-bit integer nor a double holds it
// exactly, so a reader or writer that went through one of them would show up.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Every escape class: the two escaped printables, the five short control escapes, two other
// controls, and what is copied unchanged (the solidus, U+007F, a non-ASCII letter).
const std::string kEscapes = "q\"b\\n\nr\rt\tB\bf\f\x01\x1f/\x7f\xc3\xa9";
// The expected JSON for `kEscapes`, both quotes included. It is split in two because a raw literal
// cannot spell the bytes from 7F on, so the closing quote stands in the second part.
const std::string kEscapesJson = R"("q\"b\\n\nr\rt\tB\bf\f\u0001\u001f/)"
                                 "\x7f\xc3\xa9\"";

template <class Read>
auto read_text(std::string_view text, Read read) {
  // The reader has to use up the whole document: anything left after the value is an error, which
  // the refusal table relies on for its `trailing characters` rows.
  return json::read_document(text, read);
}

// A failed read marks the test as failed and yields an empty result, so the caller's comparison
// still runs and no error value is dereferenced.
CompileResult read_result(std::string_view text) {
  auto result = read_text(text, compiled_artifact::read_compile_result);
  // The streamed part is evaluated only when the check fails, so `error()` is not called on a
  // successful result.
  EXPECT_TRUE(result) << text << "\n  got: " << result.error().text();
  return result ? *result : CompileResult{};
}

// Fills the fields that each sample shares and leaves `contract` and `interface` empty for the
// caller to set.
ManifestEntry sample_entry(std::string bundle_locale, std::string internal_id) {
  ManifestEntry entry;
  entry.owner = "app";
  entry.owner_source_locale = "en";
  entry.definition_path = "app/en.ftl";
  entry.definition_start = 10;
  entry.definition_end = 18;
  entry.definition_line = 2;
  entry.definition_column = 1;
  entry.bundle_locale = std::move(bundle_locale);
  entry.internal_id = std::move(internal_id);
  entry.selected_layer = "base";
  // Reads the locale from the entry, because the parameter was moved from three lines above.
  entry.selected_path = "app/" + entry.bundle_locale + ".ftl";
  return entry;
}

// Two locales, each with a message and one of its attributes; the attribute has a contract and
// declarations with and without a description.
CompileResult sample_result() {
  // Builds a result that touches each part of the format: text with escapes, absent and present
  // optionals, the largest number, and a registry with one entry. The tests call it anew whenever
  // they need an unchanged copy.
  CompileResult result;
  result.artifacts = {{"en", "nelvo-11111111111111111111 = Hello\nnelvo-22222222222222222222 = { NELVO_TEXT($name) }\n"},
                      {"de", "nelvo-33333333333333333333 = Hallo " + kEscapes + "\n"}};
  ManifestEntry title = sample_entry("en", "nelvo-22222222222222222222");
  title.contract = {{"name", "str"}, {"count", "int"}};
  ParameterDeclarationMetadata declared{"app/en.ftl", 0, 9, 1, 1, kEscapes, true};
  // Stands for a parameter without an annotation: no description, and all four numbers at the
  // maximum.
  ParameterDeclarationMetadata undeclared{"app/en.ftl", kMax, kMax, kMax, kMax, std::nullopt, false};
  // `count` lists the undeclared record ahead of the declared one. Declarations are a list, so the
  // round trip must return them in this order.
  title.interface = {{"name", ParameterMetadata{"str", true, {declared}}},
                     {"count", ParameterMetadata{"int", false, {undeclared, declared}}}};
  for (const char* locale : {"en", "de"}) {
    // The comparison goes through `string_view` because comparing two `const char*` would compare
    // addresses, not text.
    const bool english = std::string_view(locale) == "en";
    result.manifest[locale]["greeting"] = sample_entry(locale, english ? "nelvo-11111111111111111111" : "nelvo-33333333333333333333");
    result.manifest[locale]["greeting.title"] = title;
  }
  // One entry has a detail and the other has none, so the text holds both a string and a null for
  // that field.
  result.source_maps = {
      SourceMapEntry{"greeting.title", "nelvo-22222222222222222222", "app/en.ftl", 40, 45, 3, 7, "en", 58, 75, 2, 31,
                     "scalar", "name"},
      SourceMapEntry{"greeting", "nelvo-33333333333333333333", "app/de.ftl", 0, kMax, 1, 1, "de", 0, 1, 1, 1,
                     "plural-selector", std::nullopt},
  };
  result.stats = {3, 1, 1, 2, kMax};
  auto formats = read_text(R"({"number":{"plain":{}}})", format_registry::read_format_registry);
  EXPECT_TRUE(formats);
  result.formats = *formats;
  // The registry's digest is taken over its own JSON text, so the registry has to be written out
  // before the digest can be set.
  std::string registry_text;
  format_registry::write_format_registry_json(result.formats, registry_text);
  result.formats_revision = i18n_common::sha256_hex(registry_text);
  result.diagnostics = {CompilerDiagnostic{"nelvo.i18n.missing-param-type", "warning", kEscapes, "app/en.ftl", 5, 10,
                                           1, 6, "greeting"}};
  // Has to come last: the digest covers the artifacts, manifest, source maps, diagnostics,
  // registry and registry digest set above.
  result.revision = compiled_artifact::artifact_revision(result);
  return result;
}

// All nine kinds are written even when empty. This constant must stay above `kEmptyResult`, which
// is built from it while the constants are initialised in order of definition.
const std::string kEmptyRegistry =
    R"({"number":{},"percent":{},"currency":{},"date":{},"time":{},"datetime":{},"relative_time":{},"list":{},"unit":{}})";
// The text of a default-constructed result, so it also pins the defaults for the schema and
// compiler versions. The refusal table edits it with `replace`, which looks for exact pieces such
// as `"revision":"",`; a change in spelling or order here has to be carried over there.
const std::string kEmptyResult =
    R"({"schema_version":1,"compiler_version":"0.1.0","revision":"","artifacts":{},"manifest":{},"source_maps":[],)"
    R"("stats":{"parsed_catalogs":0,"reused_catalogs":0,"invalidated_catalogs":0,"evicted_catalogs":0,)"
    R"("linked_outputs":0},"formats":)" +
    kEmptyRegistry + R"(,"formats_revision":"","diagnostics":[]})";

TEST(ArtifactWriter, EmptyResultIsExact) {
  // Tested in both directions, because a round trip alone would also pass if the writer and the
  // reader shared a mistake in a field's name.
  EXPECT_EQ(compiled_artifact::write_compile_result_json(CompileResult{}), kEmptyResult);
  EXPECT_EQ(read_result(kEmptyResult), CompileResult{});
}

TEST(ArtifactWriter, SmallRecordsAreExact) {
  Manifest manifest;
  ManifestEntry entry = sample_entry("de", "nelvo-0");
  entry.contract = {{"n", "int"}};
  entry.interface = {{"n", ParameterMetadata{"int", true, {{"p", 1, 2, 3, 4, std::nullopt, false}}}}};
  manifest["de"]["m.a"] = entry;
  // Indexing the map creates the locale with no messages. It must be written as an empty object,
  // not left out.
  manifest["en"];
  // Starts with a character in the buffer to show that the writer appends and does not clear what
  // is there.
  std::string out = "<";
  compiled_artifact::write_manifest_json(manifest, out);
  EXPECT_EQ(out,
            R"(<{"de":{"m.a":{"owner":"app","owner_source_locale":"en","definition_path":"app/en.ftl",)"
            R"("definition_start":10,"definition_end":18,"definition_line":2,"definition_column":1,)"
            R"("bundle_locale":"de","internal_id":"nelvo-0","contract":{"n":"int"},"interface":{"n":{"type_name":)"
            R"("int","direct":true,"declarations":[{"path":"p","start":1,"end":2,"line":3,"column":4,)"
            R"("description":null,"annotated":false}]}},"selected_layer":"base","selected_path":"app/de.ftl"}},)"
            R"("en":{}})");

  out.clear();
  compiled_artifact::write_manifest_json(Manifest{}, out);
  EXPECT_EQ(out, "{}");

  out.clear();
  const SourceMapEntry map{"o", "i", "p", 1, 2, 3, 4, "en", 5, 6, 7, 8, "slot", std::nullopt};
  // Passing the same entry twice shows the separator: one comma between the elements and none
  // after the last.
  compiled_artifact::write_source_maps_json(std::vector{map, map}, out);
  const std::string map_json =
      R"({"output":"o","internal_id":"i","authored_path":"p","authored_start":1,"authored_end":2,"authored_line":3,)"
      R"("authored_column":4,"generated_locale":"en","generated_start":5,"generated_end":6,"generated_line":7,)"
      R"("generated_column":8,"kind":"slot","detail":null})";
  EXPECT_EQ(out, "[" + map_json + "," + map_json + "]");

  out.clear();
  // The end offset is the maximum and must appear as the plain integer 18446744073709551615,
  // without exponent or sign.
  compiled_artifact::write_compiler_diagnostics_json(
      std::vector<CompilerDiagnostic>{{"c", "warning", kEscapes, "p", 0, kMax, 1, 2, "m"}}, out);
  EXPECT_EQ(out, R"([{"code":"c","severity":"warning","message":)" + kEscapesJson +
                     R"(,"path":"p","start":0,"end":18446744073709551615,"line":1,"column":2,"message_id":"m"}])");

  out.clear();
  // Both lists go into one buffer without clearing it in between, so the expected text is two
  // empty arrays side by side.
  compiled_artifact::write_source_maps_json({}, out);
  compiled_artifact::write_compiler_diagnostics_json({}, out);
  EXPECT_EQ(out, "[][]");
}

// Keys compare as unsigned bytes. `EN` precedes `de` because capitals have lower codes, `de`
// precedes `de-CH` as its prefix, and the accented key, starting with C3, follows `z` at 7A. With
// signed comparison it would come first.
TEST(ArtifactWriter, MapsAreWrittenInByteOrder) {
  compiled_artifact::TextMap map;
  for (const char* key : {"en", "de-CH", "EN", "de", "greeting.title", "greeting", "\xc3\xa9", "z"}) map[key] = "";
  std::string out;
  compiled_artifact::write_text_map_json(map, out);
  EXPECT_EQ(out, R"({"EN":"","de":"","de-CH":"","en":"","greeting":"","greeting.title":"","z":"",)"
                 "\"\xc3\xa9\":\"\"}");
}

TEST(ArtifactRoundTrip, WriteReadWriteKeepsEveryField) {
  const CompileResult result = sample_result();
  const std::string text = compiled_artifact::write_compile_result_json(result);
  // These searches make sure the sample really puts escapes and nulls into the text; without them
  // the round trip could pass while covering neither.
  EXPECT_NE(text.find(kEscapesJson), std::string::npos);
  EXPECT_NE(text.find(R"("detail":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("description":null)"), std::string::npos);
  // The sample fills `en` first, yet `de` must stand first in the text. A message name directly
  // after the locale occurs only in the manifest, so the search cannot hit the artifacts.
  EXPECT_LT(text.find(R"("de":{"greeting":)"), text.find(R"("en":{"greeting":)"));
  const CompileResult back = read_result(text);
  EXPECT_EQ(back, result);
  // Comparing the text as well as the record shows that a second write adds nothing and reorders
  // nothing.
  EXPECT_EQ(compiled_artifact::write_compile_result_json(back), text);
  EXPECT_EQ(compiled_artifact::artifact_revision(back), result.revision);
}

// Sealing computes the revision, stores it in the result and returns the text carrying it. The
// outcome must be the same as setting the revision first and then writing.
TEST(ArtifactRevision, SealedTextIsTheWrittenTextWithItsRevision) {
  CompileResult result = sample_result();
  const std::string expected = compiled_artifact::write_compile_result_json(result);
  // A wrong revision is planted so that the test fails if sealing keeps what it finds instead of
  // computing anew.
  result.revision = "stale";
  EXPECT_EQ(compiled_artifact::seal_compile_result_json(result), expected);
  EXPECT_EQ(result.revision, sample_result().revision);

  CompileResult empty;
  empty.formats_revision = "76fea0a6e5ec9b50e86e2442808194247ae49094aaefa7e3233336b1e69ee57b";
  const std::string sealed = compiled_artifact::seal_compile_result_json(empty);
  // A literal digest pins the digested form itself. Comparing the functions with one another would
  // not notice a change that affected them alike.
  EXPECT_EQ(empty.revision, "a2ae4af9d69a767b2a00575f9b4b0c66a0eddac8271a1c457e8a53b6ecc70b40");
  EXPECT_EQ(sealed, compiled_artifact::write_compile_result_json(empty));
}

// A revision is digested in pieces of the text as it is written; a result far larger than one
// piece gives the digest of the whole text, escapes and characters across the pieces' edges too.
TEST(ArtifactRevision, LargeResultsDigestTheWholeText) {
  CompileResult result = sample_result();
  std::string large(200'000, 'x');
  // The newline and the quote stand at 65,535 and 65,536 of this value, and the two-byte letter
  // below at 131,071 and 131,072. Each replacement swaps two bytes for two, so the second position
  // is not shifted by the first. In the written text both move further back, past the members
  // before them and the added escapes.
  large.replace((1 << 16) - 1, 2, "\n\"");
  large.replace((1 << 17) - 1, 2, "\xc3\xa9");
  result.artifacts["fr"] = large + "\n\"";
  // Alternates between the first two entries and ends with 3,002 in all. Pushing an element of the
  // same vector is allowed even when the push reallocates.
  for (int copy = 0; copy < 3'000; ++copy) result.source_maps.push_back(result.source_maps[copy % 2]);
  const std::string semantic =
      compiled_artifact::write_artifact_semantic_json(result.compiler_version, result.artifacts, result.manifest,
                                               result.source_maps, result.diagnostics, result.formats,
                                               result.formats_revision);
  // Keeps the test honest about its size: should the sample shrink, this fails before the digest
  // check loses its point.
  EXPECT_GT(semantic.size(), 600'000u);
  EXPECT_EQ(compiled_artifact::artifact_revision(result), i18n_common::sha256_hex(semantic));
  // Written before sealing, so it still carries the revision of the small sample. That is why only
  // its length can be compared below: both revisions are hex digests of the same length.
  const std::string expected = compiled_artifact::write_compile_result_json(result);
  const std::string sealed = compiled_artifact::seal_compile_result_json(result);
  EXPECT_EQ(result.revision, i18n_common::sha256_hex(semantic));
  EXPECT_EQ(sealed, compiled_artifact::write_compile_result_json(result));
  EXPECT_EQ(sealed.size(), expected.size());
}

// The raw text of each member of the object `text`, taken with the reader alone.
std::map<std::string, std::string> raw_members(std::string_view text) {
  // Collects the members by stepping through the object without interpreting the values, which
  // lets the revision test compare the exact bytes the writer produced. String values keep their
  // quotes. The text must be an object; a repeated key keeps its last value.
  std::map<std::string, std::string> members;
  json::Reader reader(text);
  EXPECT_TRUE(reader.begin_object());
  while (true) {
    auto key = reader.next_key();
    EXPECT_TRUE(key);
    // An empty key marks the end of the object. A read error leaves the loop here too, since it
    // would otherwise go on without end.
    if (!key || !key->has_value()) break;
    std::string name(**key);
    EXPECT_TRUE(reader.peek_kind());
    // Taken after the peek and before the skip, so that the piece runs from the start of the value
    // to where the reader stops behind it.
    const std::size_t start = reader.offset();
    EXPECT_TRUE(reader.skip_value());
    members[name] = std::string(text.substr(start, reader.offset() - start));
  }
  return members;
}

TEST(ArtifactRevision, CoversTheSemanticFieldsAsTheArtifactWritesThem) {
  const CompileResult result = sample_result();
  auto raw = raw_members(compiled_artifact::write_compile_result_json(result));
  // The digested text is an array of seven members without their names. Diagnostics come before
  // the formats here, although the artifact writes them last. Schema version, revision and stats
  // are not part of it.
  const std::string expected = "[" + raw["compiler_version"] + "," + raw["artifacts"] + "," + raw["manifest"] + "," +
                               raw["source_maps"] + "," + raw["diagnostics"] + "," + raw["formats"] + "," +
                               raw["formats_revision"] + "]";
  const std::string semantic =
      compiled_artifact::write_artifact_semantic_json(result.compiler_version, result.artifacts, result.manifest,
                                               result.source_maps, result.diagnostics, result.formats,
                                               result.formats_revision);
  EXPECT_EQ(semantic, expected);
  EXPECT_EQ(result.revision, i18n_common::sha256_hex(expected));

  // The empty result's digest, taken with sha256sum over the text written by hand.
  EXPECT_EQ(compiled_artifact::write_artifact_semantic_json("0.1.0", {}, {}, {}, {}, {},
                                                     "76fea0a6e5ec9b50e86e2442808194247ae49094aaefa7e3233336b1e69ee57b"),
            "[\"0.1.0\",{},{},[],[]," + kEmptyRegistry +
                ",\"76fea0a6e5ec9b50e86e2442808194247ae49094aaefa7e3233336b1e69ee57b\"]");
  CompileResult empty;
  empty.formats_revision = "76fea0a6e5ec9b50e86e2442808194247ae49094aaefa7e3233336b1e69ee57b";
  EXPECT_EQ(compiled_artifact::artifact_revision(empty), "a2ae4af9d69a767b2a00575f9b4b0c66a0eddac8271a1c457e8a53b6ecc70b40");
}

TEST(ArtifactRevision, StatsSchemaAndUnknownMembersStayOutside) {
  const CompileResult result = sample_result();
  CompileResult warm = result;
  // Different counters and another schema version must leave the revision alone, so a build that
  // reuses catalogs yields the same revision as one that parses them.
  warm.stats = {0, 3, 0, 0, 4};
  warm.schema_version = 7;
  EXPECT_EQ(compiled_artifact::artifact_revision(warm), result.revision);

  std::string text = compiled_artifact::write_compile_result_json(result);
  // One unknown member goes in right behind the opening brace and one right before the closing
  // brace, so skipping is tried at both ends of the object. The second position is worked out
  // after the first insertion has lengthened the text.
  text.insert(1, R"("comment":{"nested":[1,2.5,null,{"x":true}]},)");
  text.insert(text.size() - 1, R"(,"extra":"ignored")");
  const CompileResult back = read_result(text);
  EXPECT_EQ(back, result);
  // Unknown members are dropped on reading, so writing again gives the text without them.
  EXPECT_EQ(compiled_artifact::write_compile_result_json(back), compiled_artifact::write_compile_result_json(result));

  CompileResult reordered = result;
  reordered.diagnostics.push_back(CompilerDiagnostic{"c", "warning", "m", "p", 0, 0, 1, 1, "x"});
  CompileResult swapped = reordered;
  // Both results hold the same two diagnostics and differ only in their order, which the digest
  // must notice.
  std::swap(swapped.diagnostics[0], swapped.diagnostics[1]);
  EXPECT_NE(compiled_artifact::artifact_revision(reordered), compiled_artifact::artifact_revision(swapped));
  CompileResult other_registry = result;
  // `formats_revision` is left as it was. The changed digest therefore shows that the registry's
  // content is covered directly, not only through its own digest.
  other_registry.formats.number.clear();
  EXPECT_NE(compiled_artifact::artifact_revision(other_registry), result.revision);
}

TEST(ArtifactReader, ArrayFormsReadLikeObjectForms) {
  // Each record may be an array of its fields in writing order. The two declarations mix the forms
  // within one list: the first is an array, which has to spell out the null, and the second an
  // object, which may leave the description out.
  const std::string entry_array =
      R"(["app","en","app/en.ftl",10,18,2,1,"en","nelvo-2",{"n":"str"},)"
      R"({"n":["str",true,[["p",0,9,1,1,null,true],{"path":"p","start":1,"end":2,"line":1,"column":2,"annotated":false}]]},)"
      R"("base","app/en.ftl"])";
  const std::string text = R"([1,"0.1.0","r",{"en":"x"},{"en":{"m":)" + entry_array +
                           R"(}},[["o","i","p",1,2,3,4,"en",5,6,7,8,"slot",null]],[1,2,3,4,5],[],"fr",)"
                           R"([["c","warning","m","p",1,2,3,4,"id"]]])";
  const CompileResult back = read_result(text);
  EXPECT_EQ(back.revision, "r");
  EXPECT_EQ(back.stats, (compiled_artifact::CompileStats{1, 2, 3, 4, 5}));
  // An empty array stands for the registry in this text and reads as one with no entries.
  EXPECT_EQ(back.formats, format_registry::FormatRegistrySpec{});
  const ManifestEntry& entry = back.manifest.at("en").at("m");
  EXPECT_EQ(entry.internal_id, "nelvo-2");
  const auto& declarations = entry.interface.at("n").declarations;
  // Stops the test here if the count is wrong, because the next lines index into the list.
  ASSERT_EQ(declarations.size(), 2u);
  EXPECT_EQ(declarations[0].description, std::nullopt);
  EXPECT_EQ(declarations[1], (ParameterDeclarationMetadata{"p", 1, 2, 1, 2, std::nullopt, false}));
  EXPECT_EQ(back.source_maps.at(0).detail, std::nullopt);
  EXPECT_EQ(back.diagnostics.at(0).message_id, "id");
}

TEST(ArtifactReader, OptionalTextsAndLimits) {
  // The first entry, an object, leaves out `detail` and reads as having none. The second, an
  // array, gives it as its fourteenth element.
  auto maps = read_text(R"([{"output":"o","internal_id":"i","authored_path":"p","authored_start":0,)"
                        R"("authored_end":18446744073709551615,"authored_line":1,"authored_column":1,)"
                        R"("generated_locale":"en","generated_start":0,"generated_end":0,"generated_line":1,)"
                        R"("generated_column":1,"kind":"scalar"},)"
                        R"(["o","i","p",0,0,1,1,"en",0,0,1,1,"k","d"]])",
                        compiled_artifact::read_source_maps);
  ASSERT_TRUE(maps) << maps.error().text();
  ASSERT_EQ(maps->size(), 2u);
  EXPECT_EQ((*maps)[0].detail, std::nullopt);
  EXPECT_EQ((*maps)[0].authored_end, kMax);
  EXPECT_EQ((*maps)[1].detail, "d");

  // `-0` is accepted for an unsigned counter, while the refusal table shows `-1` turned down.
  auto stats = read_text("[18446744073709551615,0,-0,0,1]", compiled_artifact::read_compile_stats);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->parsed_catalogs, kMax);
}

// Wraps the text of one entry as message `m` of locale `en`, the smallest manifest that makes the
// reader reach it.
std::string in_manifest(const std::string& entry) { return R"({"en":{"m":)" + entry + "}}"; }

// Maps take a repeated key and keep its last value, whereas a repeated field of a record is
// refused as a duplicate in the table further down.
TEST(ArtifactReader, RepeatedMapKeysKeepTheLaterValue) {
  auto artifacts = read_text(R"({"en":"a","de":"b","en":"c"})", compiled_artifact::read_text_map);
  ASSERT_TRUE(artifacts);
  EXPECT_EQ(*artifacts, (compiled_artifact::TextMap{{"de", "b"}, {"en", "c"}}));

  const std::string entry = compiled_artifact::write_compile_result_json(sample_result());
  auto raw = raw_members(entry);
  // Unwraps two levels, manifest and then locale. The inner map is a temporary that lives until
  // the end of this statement, and the outer call copies the pieces it needs into strings of its
  // own.
  auto entries = raw_members(raw_members(raw["manifest"])["en"]);
  const std::string first = entries["greeting"];
  const std::string second = entries["greeting.title"];
  // The repetition occurs at two depths: `en` appears twice, and `m` twice within each. The last
  // `m` of the last `en` is the `greeting` entry, hence the id made of ones expected below.
  auto manifest = read_text(R"({"en":{"m":)" + first + R"(,"m":)" + second + R"(},"de":{},"en":{"m":)" + second +
                                R"(,"x":)" + first + R"(,"m":)" + first + "}}",
                            compiled_artifact::read_manifest);
  ASSERT_TRUE(manifest) << manifest.error().text();
  ASSERT_EQ(manifest->size(), 2u);
  EXPECT_TRUE(manifest->at("de").empty());
  ASSERT_EQ(manifest->at("en").size(), 2u);
  EXPECT_EQ(manifest->at("en").at("m").internal_id, "nelvo-11111111111111111111");

  // Tries the same rule on the two maps inside an entry. In both, the second `a` has type `int`
  // and must win.
  auto repeated = read_text(in_manifest(
      R"({"owner":"o","owner_source_locale":"en","definition_path":"p","definition_start":0,"definition_end":1,)"
      R"("definition_line":1,"definition_column":1,"bundle_locale":"en","internal_id":"i",)"
      R"("contract":{"a":"str","a":"int"},"interface":{"a":["str",true,[]],"a":["int",false,[]]},)"
      R"("selected_layer":"l","selected_path":"p"})"),
      compiled_artifact::read_manifest);
  ASSERT_TRUE(repeated) << repeated.error().text();
  const ManifestEntry& entry_read = repeated->at("en").at("m");
  EXPECT_EQ(entry_read.contract, (compiled_artifact::TextMap{{"a", "int"}}));
  ASSERT_EQ(entry_read.interface.size(), 1u);
  EXPECT_EQ(entry_read.interface.at("a"), (ParameterMetadata{"int", false, {}}));
}

enum class Record { result, stats, source_maps, diagnostics, manifest };

// Reads the text as the chosen record and returns `ok` or the bare message. The position is left
// out, so the table below need not count columns.
std::string error_of(Record record, std::string_view text) {
  // Generic because each reader returns a result with a different value type.
  const auto message = [](auto read) { return read ? std::string("ok") : read.error().message; };
  switch (record) {
    case Record::result: return message(read_text(text, compiled_artifact::read_compile_result));
    case Record::stats: return message(read_text(text, compiled_artifact::read_compile_stats));
    case Record::source_maps: return message(read_text(text, compiled_artifact::read_source_maps));
    case Record::diagnostics: return message(read_text(text, compiled_artifact::read_compiler_diagnostics));
    case Record::manifest: return message(read_text(text, compiled_artifact::read_manifest));
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler with
  // that warning turned on can point out a record added without a case.
  return "";
}

// Replaces the first occurrence only. A missing `from` fails the test, because the case would
// otherwise run on unedited text and could pass for the wrong reason.
std::string replace(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A valid entry in object form, with one declaration so that edits can reach every nested record.
// The cases search it for exact pieces, and the first match is the one changed.
const std::string kEntry =
    R"({"owner":"app","owner_source_locale":"en","definition_path":"p","definition_start":0,"definition_end":8,)"
    R"("definition_line":1,"definition_column":1,"bundle_locale":"en","internal_id":"nelvo-0","contract":{},)"
    R"("interface":{"n":{"type_name":"str","direct":true,"declarations":[{"path":"p","start":0,"end":1,"line":1,)"
    R"("column":1,"description":null,"annotated":true}]}},"selected_layer":"base","selected_path":"p"})";
// The same record as an array of thirteen. The adjacent `{},{}` are its contract and interface,
// and cases swap that pair to plant parameters.
const std::string kEntryArray = R"(["app","en","p",0,8,1,1,"en","nelvo-0",{},{},"base","p"])";
// Fourteen elements ending in the null detail; cases cut, double or retype that last element.
const std::string kSourceMap = R"(["o","i","p",0,0,1,1,"en",0,0,1,1,"k",null])";
const std::string kDiagnostic = R"(["c","warning","m","p",0,0,1,1,"id"])";


TEST(ArtifactReader, RefusalsNameWhatIsWrong) {
  const std::string stats_array = "[0,0,0,0,0]";
  // Nine of the ten elements with the bracket left open, so that each case can add its own ending.
  const std::string nine = R"([1,"0.1.0","r",{},{},[],[0,0,0,0,0],{},"f")";
  // A short array is reported with its length, an overlong one as trailing characters. With
  // several fields absent, the first in writing order is named: `revision`, not `diagnostics`.
  // Only optional texts may be left out, and only in object form. A 32-bit field takes 4294967295
  // and refuses 4294967296. A number with a fraction or exponent is refused for integer fields,
  // even `1.0`. Skipped values still have to be well formed, and they count towards the nesting
  // limit: inside the result's own object 126 arrays pass and 127 do not.
  const std::vector<std::tuple<Record, std::string, std::string>> cases = {
      // CompileResult
      {Record::result, kEmptyResult, "ok"},
      {Record::result, "[]", "invalid length 0, expected struct CompileResult with 10 elements"},
      {Record::result, nine + "]", "invalid length 9, expected struct CompileResult with 10 elements"},
      {Record::result, nine + ",[]]", "ok"},
      {Record::result, nine + ",[],1]", "trailing characters"},
      {Record::result, nine + ",[],]", "trailing comma"},
      {Record::result, R"("artifact")", R"(invalid type: string "artifact", expected struct CompileResult)"},
      {Record::result, "{}", "missing field `schema_version`"},
      {Record::result, replace(kEmptyResult, R"("revision":"",)", ""), "missing field `revision`"},
      {Record::result, replace(replace(kEmptyResult, R"(,"diagnostics":[])", ""), R"("revision":"",)", ""),
       "missing field `revision`"},
      {Record::result, replace(kEmptyResult, R"(,"formats_revision":"")", ""), "missing field `formats_revision`"},
      {Record::result, replace(kEmptyResult, R"("formats":)", R"("stats":{},"formats":)"), "duplicate field `stats`"},
      {Record::result, replace(kEmptyResult, R"("schema_version":1)", R"("schema_version":4294967295)"), "ok"},
      {Record::result, replace(kEmptyResult, R"("schema_version":1)", R"("schema_version":4294967296)"),
       "invalid value: integer `4294967296`, expected u32"},
      {Record::result, replace(kEmptyResult, R"("schema_version":1)", R"("schema_version":-1)"),
       "invalid value: integer `-1`, expected u32"},
      {Record::result, replace(kEmptyResult, R"("revision":"")", R"("revision":null)"),
       "invalid type: null, expected a string"},
      {Record::result, replace(kEmptyResult, R"("artifacts":{})", R"("artifacts":{"en":1})"),
       "invalid type: integer `1`, expected a string"},
      {Record::result, replace(kEmptyResult, R"("artifacts":{})", R"("artifacts":[])"),
       "invalid type: sequence, expected a map"},
      {Record::result, replace(kEmptyResult, R"("source_maps":[])", R"("source_maps":{})"),
       "invalid type: map, expected a sequence"},
      {Record::result, replace(kEmptyResult, R"("formats":{)", R"("formats":{"money":{},)"), 
       "unknown field `money`, expected one of `number`, `percent`, `currency`, `date`, `time`, `datetime`, "
       "`relative_time`, `list`, `unit`"},
      {Record::result, replace(kEmptyResult, R"("artifacts")", R"("skipped":[1,}],"artifacts")"), "expected value"},
      {Record::result, replace(kEmptyResult, R"("artifacts")", R"("skipped":)" + std::string(127, '[') +
                                                                   std::string(127, ']') + R"(,"artifacts")"),
       "recursion limit exceeded"},
      {Record::result, replace(kEmptyResult, R"("artifacts")", R"("skipped":)" + std::string(126, '[') +
                                                                   std::string(126, ']') + R"(,"artifacts")"),
       "ok"},
      // CompileStats
      {Record::stats, "[1,2,3,4]", "invalid length 4, expected struct CompileStats with 5 elements"},
      {Record::stats, "[1,2,3,4,5,6]", "trailing characters"},
      {Record::stats, "null", "invalid type: null, expected struct CompileStats"},
      {Record::stats, "[-1,0,0,0,0]", "invalid value: integer `-1`, expected u64"},
      {Record::stats, "[1.5,0,0,0,0]", "invalid type: floating point `1.5`, expected u64"},
      {Record::stats, "[1e3,0,0,0,0]", "invalid type: floating point `1000.0`, expected u64"},
      {Record::stats, R"(["1",0,0,0,0])", R"(invalid type: string "1", expected u64)"},
      {Record::stats,
       R"({"parsed_catalogs":0,"reused_catalogs":0,"invalidated_catalogs":0,"evicted_catalogs":0,"linked_outputs":0,)"
       R"("reused_catalogs":1})",
       "duplicate field `reused_catalogs`"},
      {Record::stats, R"({"parsed_catalogs":0,"reused_catalogs":0,"evicted_catalogs":0})",
       "missing field `invalidated_catalogs`"},
      // SourceMapEntry
      {Record::source_maps, "[" + kSourceMap + "]", "ok"},
      {Record::source_maps, "[" + replace(kSourceMap, ",null]", "]") + "]",
       "invalid length 13, expected struct SourceMapEntry with 14 elements"},
      {Record::source_maps, "[" + replace(kSourceMap, "null]", "null,null]") + "]", "trailing characters"},
      {Record::source_maps, "[" + replace(kSourceMap, "null]", "1]") + "]", "invalid type: integer `1`, expected a string"},
      {Record::source_maps, "[{}]", "missing field `output`"},
      {Record::source_maps,
       R"([{"output":"o","internal_id":"i","authored_path":"p","authored_start":0,"authored_end":0,"authored_line":1,)"
       R"("authored_column":1,"generated_locale":"en","generated_start":0,"generated_end":0,"generated_line":1,)"
       R"("generated_column":1,"detail":"x"}])",
       "missing field `kind`"},
      {Record::source_maps, R"([{"detail":null,"detail":"x"}])", "duplicate field `detail`"},
      {Record::source_maps, "{}", "invalid type: map, expected a sequence"},
      {Record::source_maps, "[1]", "invalid type: integer `1`, expected struct SourceMapEntry"},
      // CompilerDiagnostic
      {Record::diagnostics, "[" + kDiagnostic + "]", "ok"},
      {Record::diagnostics, "[" + replace(kDiagnostic, R"(,"id")", "") + "]",
       "invalid length 8, expected struct CompilerDiagnostic with 9 elements"},
      {Record::diagnostics, "[" + replace(kDiagnostic, R"("id")", "null") + "]",
       "invalid type: null, expected a string"},
      {Record::diagnostics, "[true]", "invalid type: boolean `true`, expected struct CompilerDiagnostic"},
      {Record::diagnostics, R"([{"code":"c","code":"d"}])", "duplicate field `code`"},
      // Manifest and its records
      {Record::manifest, in_manifest(kEntry), "ok"},
      {Record::manifest, in_manifest(kEntryArray), "ok"},
      {Record::manifest, "[]", "invalid type: sequence, expected a map"},
      {Record::manifest, R"({"en":null})", "invalid type: null, expected a map"},
      {Record::manifest, in_manifest("1"), "invalid type: integer `1`, expected struct ManifestEntry"},
      {Record::manifest, in_manifest(replace(kEntryArray, R"(,"p"])", "]")),
       "invalid length 12, expected struct ManifestEntry with 13 elements"},
      {Record::manifest, in_manifest(replace(kEntryArray, R"("p"])", R"("p","q"])")), "trailing characters"},
      {Record::manifest, in_manifest(replace(kEntry, R"("owner":"app",)", "")), "missing field `owner`"},
      {Record::manifest, in_manifest(replace(kEntry, R"("owner":"app")", R"("selected_path":"x","owner":"app")")),
       "duplicate field `selected_path`"},
      {Record::manifest, in_manifest(replace(kEntry, R"("definition_start":0)", R"("definition_start":-1)")),
       "invalid value: integer `-1`, expected usize"},
      {Record::manifest, in_manifest(replace(kEntry, R"("definition_start":0)", R"("definition_start":1.0)")),
       "invalid type: floating point `1.0`, expected usize"},
      {Record::manifest, in_manifest(replace(kEntry, R"("contract":{})", R"("contract":{"n":1})")),
       "invalid type: integer `1`, expected a string"},
      {Record::manifest, in_manifest(replace(kEntry, R"("contract":{})", R"("contract":[])")),
       "invalid type: sequence, expected a map"},
      {Record::manifest, in_manifest(replace(kEntry, R"({"n":{"type_name")", R"({"n":1,"m":{"type_name")")),
       "invalid type: integer `1`, expected struct ParameterMetadata"},
      {Record::manifest, in_manifest(replace(kEntry, R"("direct":true)", R"("direct":"true")")),
       R"(invalid type: string "true", expected a boolean)"},
      {Record::manifest, in_manifest(replace(kEntry, R"("direct":true,)", "")), "missing field `direct`"},
      {Record::manifest, in_manifest(replace(kEntry, R"("declarations":[)", R"("declarations":{"a":)")),
       "invalid type: map, expected a sequence"},
      {Record::manifest, in_manifest(replace(kEntryArray, "{},{}", R"({},{"n":["str",true]})")),
       "invalid length 2, expected struct ParameterMetadata with 3 elements"},
      {Record::manifest, in_manifest(replace(kEntryArray, "{},{}", R"({},{"n":["str",true,[["p",0,1,1,1,null]]]})")),
       "invalid length 6, expected struct ParameterDeclarationMetadata with 7 elements"},
      {Record::manifest, in_manifest(replace(kEntryArray, "{},{}", R"({},{"n":["str",true,[["p",0,1,1,1,null,true]]]})")),
       "ok"},
      {Record::manifest, in_manifest(replace(kEntry, R"("description":null)", R"("description":null,"description":"d")")),
       "duplicate field `description`"},
      {Record::manifest, in_manifest(replace(kEntry, R"("description":null,)", "")), "ok"},
      {Record::manifest, in_manifest(replace(kEntry, R"("description":null)", R"("description":0)")),
       "invalid type: integer `0`, expected a string"},
      {Record::manifest, in_manifest(replace(kEntry, R"("annotated":true)", R"("annotated":true,"note":{"a":[]})")),
       "ok"},
      {Record::manifest, in_manifest(replace(kEntry, R"("annotated":true)", R"("annotated":true,"note":{"a":[})")),
       "expected value"},
  };
  // Each row runs to the end whatever the others do, and a failure prints the input text that
  // caused it.
  for (const auto& [record, text, expected] : cases) {
    EXPECT_EQ(error_of(record, text), expected) << text;
  }
}

TEST(ArtifactReader, ErrorsArePositioned) {
  auto read = read_text("{\n  \"en\": {\"m\": 1}\n}", compiled_artifact::read_manifest);
  ASSERT_FALSE(read);
  // `text()` adds the position to the message. Lines and columns count from 1: in the second line
  // the value `1` follows fourteen characters, so it is at column 15.
  EXPECT_EQ(read.error().text(), "invalid type: integer `1`, expected struct ManifestEntry at line 2 column 15");
}

TEST(ArtifactReader, TruncationsFailCleanly) {
  const std::string text = compiled_artifact::write_compile_result_json(sample_result());
  // Stops one short of the full text, which would read. The text ends with the brace that closes
  // the result, so each shorter piece is incomplete, including the empty one and those cut inside
  // a character.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(read_text(std::string_view(text).substr(0, length), compiled_artifact::read_compile_result)) << length;
  }
}

// Each byte of the structure (brackets, quotes, separators, the first byte of a value) replaced
// by characters that change it: whatever still reads must write back to a text that reads to the
// same record.
TEST(ArtifactReader, MutatedTextsFailCleanlyOrRoundTrip) {
  const std::string text = compiled_artifact::write_compile_result_json(sample_result());
  constexpr std::string_view kStructure = "{}[]\":,";
  for (std::size_t at = 0; at < text.size(); ++at) {
    // The choice goes by byte and not by JSON position, so braces and quotes inside strings are
    // changed too. The test for `at == 0` comes first because the byte before would otherwise be
    // read outside the text.
    if (kStructure.find(text[at]) == std::string_view::npos && (at == 0 || text[at - 1] != ':')) continue;
    for (char replacement : {'}', '[', ','}) {
      std::string mutated = text;
      mutated[at] = replacement;
      auto read = read_text(mutated, compiled_artifact::read_compile_result);
      // A refusal is a fine outcome here. Some changes do read, for instance when the replacement
      // equals the byte it replaces or lands inside a string.
      if (!read) continue;
      // `read_result` also fails the test if the rewritten text cannot be read, so both the
      // reading and the equality are checked.
      EXPECT_EQ(read_result(compiled_artifact::write_compile_result_json(*read)), *read) << mutated;
    }
  }
}

}  // namespace
