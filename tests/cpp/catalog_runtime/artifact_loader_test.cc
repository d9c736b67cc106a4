/*
 * Checks which compiled artifact texts load, what the runtime then holds, and which code and
 * message a refusal carries. Most cases take the sample artifact and change one thing in it. A
 * change to the text, or to the result without resealing, meets the reader, version and revision
 * checks; a change followed by sealing gets past the revisions to the registry, manifest, locale
 * and bundle checks. Manifest refusals are also run through load_sealed_artifact, which takes the
 * text together with the result it was written from and must report the same error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_runtime/artifact_fixture.h"
#include "catalog_runtime/catalog_runtime.h"
#include "compiled_artifact/artifact_json.h"

namespace {

using catalog_runtime::CatalogRuntime;
using catalog_runtime::load_compiled_artifact;
using catalog_runtime::load_sealed_artifact;
using catalog_runtime_testing::CompileResult;
using catalog_runtime_testing::manifest_entry;
using catalog_runtime_testing::sample_artifact;
using catalog_runtime_testing::sealed;
using catalog_runtime_testing::sealed_text;

// `message` is the whole message, or its beginning when it ends in "...".
void expect_failure(std::string_view text, std::string_view code, std::string_view message) {
  const auto loaded = load_compiled_artifact(text);
  // ASSERT_FALSE leaves only this helper, so the calling test goes on; the lines below need the
  // error to exist.
  ASSERT_FALSE(loaded) << text;
  EXPECT_EQ(loaded.error().code, code) << text;
  if (message.ends_with("...")) {
    // The three dots are cut off and the rest is compared as a prefix, for messages whose ending
    // is not pinned here.
    EXPECT_TRUE(loaded.error().message.starts_with(message.substr(0, message.size() - 3))) << loaded.error().message;
  } else {
    EXPECT_EQ(loaded.error().message, message) << text;
  }
  // The loader's own diagnostics carry a code and a message only.
  EXPECT_FALSE(loaded.error().path || loaded.error().start || loaded.error().message_id);
  EXPECT_TRUE(loaded.error().related.empty());
}

// Writes the revisions as they stand, so a change made after sealing stays visible to the loader's
// revision checks.
std::string text_of(const CompileResult& artifact) { return compiled_artifact::write_compile_result_json(artifact); }

// The linked texts a runtime holds, by bundle locale.
compiled_artifact::TextMap texts_of(const CatalogRuntime& runtime) {
  compiled_artifact::TextMap texts;
  for (const auto& [locale, text] : runtime.artifacts) texts.emplace(locale, *text);
  return texts;
}

// The sample artifact's text with `from` replaced by `to` once, not resealed.
std::string edited(std::string_view from, std::string_view to) {
  std::string text = text_of(sample_artifact());
  const std::size_t at = text.find(from);
  // A pattern that is not in the text is a test failure; otherwise the unchanged text would load
  // and the case would prove nothing.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string format(const CatalogRuntime& runtime, std::string_view bundle, std::string_view id,
                   const fluent::Arguments& arguments = {}) {
  const fluent::Bundle& found = runtime.bundles.at(std::string(bundle));
  const fluent::Message* message = found.message(id);
  // A message may have attributes and no value, so both are checked before the value is
  // dereferenced. On failure the caller gets an empty string, and its own comparison fails as
  // well.
  EXPECT_TRUE(message && message->value) << id;
  if (!message || !message->value) return {};
  std::vector<fluent::ResolveError> errors;
  std::string text = found.format_pattern(*message->value, arguments, errors);
  EXPECT_TRUE(errors.empty()) << fluent::describe_all(errors);
  return text;
}

TEST(LoadCompiledArtifact, SampleLoadsIntoItsRuntime) {
  const CompileResult artifact = sample_artifact();
  // JSON whitespace around the object is accepted, while other trailing characters are refused in
  // ReaderFailures.
  const auto runtime = load_compiled_artifact("\n\t " + text_of(artifact) + " \r\n");
  ASSERT_TRUE(runtime) << runtime.error().message;
  EXPECT_EQ(runtime->revision, artifact.revision);
  EXPECT_EQ(runtime->formats_revision, artifact.formats_revision);
  EXPECT_EQ(runtime->formats, artifact.formats);
  EXPECT_EQ(runtime->manifest, artifact.manifest);
  EXPECT_EQ(texts_of(*runtime), artifact.artifacts);
  // Each bundle holds its text with the runtime, not a copy of it.
  for (const auto& [locale, text] : runtime->artifacts) EXPECT_GT(text.use_count(), 1) << locale;
  ASSERT_EQ(runtime->bundles.size(), 2u);
  EXPECT_EQ(format(*runtime, "en", "nelvo-en-greeting", {{"name", "Ann"}}), "Hello \u2068Ann\u2069");
  // The value 1 selects the [one] variant, which has no placeable, so the result carries no
  // isolation marks. In the line above, the inserted name is wrapped in U+2068 and U+2069.
  EXPECT_EQ(format(*runtime, "en", "nelvo-en-count", {{"n", "1"}}), "one thing");
  EXPECT_EQ(format(*runtime, "en", "nelvo-en-count", {{"n", "1234"}}), "\u20681,234\u2069 things");
  // German plural rules put 0 in the category other; the "0:zero" mapping in the sample selects
  // [zero] instead.
  EXPECT_EQ(format(*runtime, "de", "nelvo-de-count", {{"n", "0"}}), "keine");
  // The same value is grouped with a dot here and with a comma in English, so the number follows
  // its bundle's locale.
  EXPECT_EQ(format(*runtime, "de", "nelvo-de-count", {{"n", "1234"}}), "\u20681.234\u2069 Dinge");
}

TEST(LoadCompiledArtifact, EmptyArtifactAndManifestLoad) {
  // A default CompileResult already carries the accepted schema and compiler versions; only the
  // revisions have to be filled in.
  const auto runtime = load_compiled_artifact(sealed_text(CompileResult{}));
  ASSERT_TRUE(runtime) << runtime.error().message;
  EXPECT_TRUE(runtime->bundles.empty());
  EXPECT_TRUE(runtime->slot_prefixes.empty());
  EXPECT_TRUE(runtime->manifest.empty());
}

TEST(LoadCompiledArtifact, SlotPrefixesRunToTheirTextsEndInBundleKeyOrder) {
  CompileResult artifact;
  artifact.artifacts = {{"en", "b = __NELVO_SLOT_b"}, {"de", "a = __NELVO_SLOT_a"}};
  const auto runtime = load_compiled_artifact(sealed_text(artifact));
  ASSERT_TRUE(runtime) << runtime.error().message;
  // The entry for "de" comes first although "en" was listed first, because the texts are walked in
  // key order.
  EXPECT_EQ(runtime->slot_prefixes, (std::vector<std::string_view>{"__NELVO_SLOT_a", "__NELVO_SLOT_b"}));
  artifact.artifacts = {{"de", ""}, {"en", ""}, {"fr", "c = __NELVO_SLOT_x__ __NELVO_SLOT_"}};
  const auto empty_texts = load_compiled_artifact(sealed_text(artifact));
  ASSERT_TRUE(empty_texts) << empty_texts.error().message;
  // The "fr" text has the marker twice and gives two entries, both running to the end of the text,
  // so the second is a suffix of the first. The empty texts add none.
  EXPECT_EQ(empty_texts->slot_prefixes,
            (std::vector<std::string_view>{"__NELVO_SLOT_x__ __NELVO_SLOT_", "__NELVO_SLOT_"}));
}

TEST(LoadCompiledArtifact, OutsideMembersAndStatsStayOutOfTheRevision) {
  CompileResult artifact = sample_artifact();
  // The sample is already sealed and is not sealed again, so a revision that covered the
  // statistics would refuse this text.
  artifact.stats.parsed_catalogs = 99;
  std::string text = text_of(artifact);
  // Position 1 is just after the opening brace, so the unknown member comes before all the known
  // ones.
  text.insert(1, R"("extra":{"a":[1,2,{"b":null}]},)");
  EXPECT_TRUE(load_compiled_artifact(text));
}

TEST(LoadCompiledArtifact, ArrayFormLoads) {
  const CompileResult artifact = sealed(CompileResult{});
  std::string object = text_of(artifact);
  // The fields are given by position: ten elements, with the artifact revision third and the
  // registry revision ninth.
  const std::string array = R"([1,"0.1.0",")" + artifact.revision +
                            R"(",{},{},[],[0,0,0,0,0],{},")" + artifact.formats_revision + R"(",[]])";
  EXPECT_TRUE(load_compiled_artifact(array)) << array;
  // Nine elements, one too few. Column 43 is the closing bracket, where the count becomes known;
  // the bogus revisions are never compared.
  expect_failure(R"([1,"0.1.0","x",{},{},[],[0,0,0,0,0],{},"y"])", "I18N_ARTIFACT_JSON",
                 "invalid compiled artifact: invalid length 9, expected struct CompileResult with 10 elements at line 1 "
                 "column 43");
}

TEST(LoadCompiledArtifact, ReaderFailures) {
  const std::string valid = text_of(sample_artifact());
  // Nothing at all, only whitespace, trailing characters after a complete object, and two
  // well-formed values that cannot be an artifact.
  for (const std::string& text : {std::string(), std::string(" \n\t"), valid + "x", valid + " {}",
                                  std::string("[]"), std::string("\"text\"")}) {
    const auto loaded = load_compiled_artifact(text);
    ASSERT_FALSE(loaded) << text;
    EXPECT_EQ(loaded.error().code, "I18N_ARTIFACT_JSON") << text;
    EXPECT_TRUE(loaded.error().message.starts_with("invalid compiled artifact: ")) << loaded.error().message;
  }
  // The version is read as an unsigned 32-bit number, so -1 and 4294967296 already fail in the
  // reader. 4294967295 still fits and is left to VersionChecks.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {R"("schema_version":1)", R"("schema_version":-1)"},
           {R"("schema_version":1)", R"("schema_version":4294967296)"},
           {R"("schema_version":1,)", ""},
           {R"("schema_version":1)", R"("schema_version":1,"schema_version":1)"}}) {
    const auto loaded = load_compiled_artifact(edited(from, to));
    ASSERT_FALSE(loaded) << to;
    EXPECT_EQ(loaded.error().code, "I18N_ARTIFACT_JSON") << to;
  }
  // Reported at the closing brace (the empty artifact's text is ASCII, so columns are bytes).
  std::string missing = sealed_text(CompileResult{});
  // Erases the 19 bytes after the opening brace, which relies on schema_version being written
  // first. The text then has its closing brace at column size().
  missing.erase(1, std::string_view(R"("schema_version":1,)").size());
  expect_failure(missing, "I18N_ARTIFACT_JSON",
                 "invalid compiled artifact: missing field `schema_version` at line 1 column " +
                     std::to_string(missing.size()));
}

TEST(LoadCompiledArtifact, DuplicateFieldNamesItsField) {
  // The sample has its own revision member elsewhere, so the inserted one is the second. The
  // column is left out of the expectation because it depends on the sample's contents.
  const auto loaded = load_compiled_artifact(edited(R"("stats":)", R"("revision":"","stats":)"));
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().message.starts_with("invalid compiled artifact: duplicate field `revision` at line 1"))
      << loaded.error().message;
}

TEST(LoadCompiledArtifact, VersionChecks) {
  expect_failure(edited(R"("schema_version":1)", R"("schema_version":2)"), "I18N_ARTIFACT_VERSION",
                 "expected compiled schema 1, got 2");
  // The largest unsigned 32-bit value passes the reader and is printed in full.
  expect_failure(edited(R"("schema_version":1)", R"("schema_version":4294967295)"), "I18N_ARTIFACT_VERSION",
                 "expected compiled schema 1, got 4294967295");
  expect_failure(edited(R"("0.1.0")", R"("0.1.1")"), "I18N_COMPILER_VERSION",
                 R"(artifact compiler version "0.1.1" does not match runtime version "0.1.0")");
  // The version is checked before the revision that covers it, and quoted.
  expect_failure(edited(R"("0.1.0")", R"("0.1.0\n")"), "I18N_COMPILER_VERSION",
                 R"(artifact compiler version "0.1.0\n" does not match runtime version "0.1.0")");
}

TEST(LoadCompiledArtifact, RegistryChecks) {
  CompileResult artifact = sample_artifact();
  // Resealing makes both revisions agree with the registry, so the space in the profile name is
  // the only thing left to refuse.
  artifact.formats.number["bad name"] = {};
  const auto bad_name = load_compiled_artifact(sealed_text(artifact));
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error().code, "I18N_FORMAT_PROFILE_NAME");

  // Starts again from the sample, since the artifact still holds the bad name.
  artifact = sample_artifact();
  artifact.formats.number["other"] = {};
  // Not resealed, so the registry no longer matches its own revision; that is reported ahead of
  // the artifact revision.
  expect_failure(text_of(artifact), "I18N_FORMAT_REVISION",
                 "compiled format registry revision does not match its contents");
  std::string text = text_of(sealed(artifact));
  // Only the registry's own revision recomputed: the artifact revision still fails.
  CompileResult half = sealed(artifact);
  // Puts back the revision of the unchanged sample, while formats_revision matches the new
  // registry. The registry check passes and the artifact check is the one to fail.
  half.revision = sample_artifact().revision;
  expect_failure(text_of(half), "I18N_ARTIFACT_REVISION",
                 "compiled artifact revision does not match its semantic contents");
  // The fully sealed form of the same artifact loads, which shows that the new profile itself is
  // acceptable.
  EXPECT_TRUE(load_compiled_artifact(text));
}

TEST(LoadCompiledArtifact, EveryHashedFieldIsCovered) {
  // None of these changes is followed by sealing. Appending one default element is enough for the
  // lists, and the last case picks a replacement that differs from the current first character.
  const std::vector<std::function<void(CompileResult&)>> tamperings = {
      [](CompileResult& a) { a.artifacts["en"] += "extra = x\n"; },
      [](CompileResult& a) { a.manifest["en"]["greeting"].definition_line = 7; },
      [](CompileResult& a) { a.source_maps.push_back({}); },
      [](CompileResult& a) { a.diagnostics.push_back({}); },
      [](CompileResult& a) { a.revision[0] = a.revision[0] == 'a' ? 'b' : 'a'; },
  };
  for (const auto& tamper : tamperings) {
    CompileResult artifact = sample_artifact();
    tamper(artifact);
    expect_failure(text_of(artifact), "I18N_ARTIFACT_REVISION",
                   "compiled artifact revision does not match its semantic contents");
  }
}

// A text sealed here is loaded without digesting it again, into the same runtime.
TEST(LoadCompiledArtifact, SealedHereLoadsAsDigested) {
  const CompileResult artifact = sample_artifact();
  const std::string text = text_of(artifact);
  const auto digested = load_compiled_artifact(text);
  // The second argument must be the result that the text was written from; here both come from the
  // same artifact.
  const auto sealed_here = load_sealed_artifact(text, artifact);
  ASSERT_TRUE(digested && sealed_here);
  EXPECT_EQ(sealed_here->revision, digested->revision);
  EXPECT_EQ(sealed_here->formats_revision, digested->formats_revision);
  EXPECT_EQ(sealed_here->formats, digested->formats);
  EXPECT_EQ(sealed_here->manifest, digested->manifest);
  EXPECT_EQ(texts_of(*sealed_here), texts_of(*digested));
  EXPECT_EQ(sealed_here->slot_prefixes, digested->slot_prefixes);
  // Only the number of routes is compared, not their contents.
  EXPECT_EQ(sealed_here->routes.size(), digested->routes.size());
}

// A text the reader refuses is read for the reader's diagnostic, whatever result comes with it.
TEST(LoadCompiledArtifact, SealedTextOfBrokenUtf8IsTheReadersFailure) {
  CompileResult artifact = sample_artifact();
  // The byte C3 opens a two-byte UTF-8 sequence, but the dot after it is no continuation byte, so
  // the text is not valid UTF-8.
  artifact.manifest["en"]["count"].selected_path = "app/\xC3.ftl";
  const std::string text = sealed_text(artifact);
  expect_failure(text, "I18N_ARTIFACT_JSON", "invalid compiled artifact: invalid unicode code point...");
  // The result matches the text exactly, and load_sealed_artifact still has to give the reader's
  // error.
  const auto sealed_here = load_sealed_artifact(text, sealed(artifact));
  ASSERT_FALSE(sealed_here);
  EXPECT_EQ(sealed_here.error(), load_compiled_artifact(text).error());
}

// A manifest change, resealed so that only the manifest checks can refuse it, whether the text
// is read or comes with the result it was written from.
void expect_manifest_failure(const std::function<void(CompileResult&)>& tamper, std::string_view code,
                             std::string_view message) {
  CompileResult artifact = sample_artifact();
  tamper(artifact);
  const std::string text = sealed_text(artifact);
  expect_failure(text, code, message);
  // sealed_text seals a copy, so the artifact is sealed here again to hand over the result behind
  // the text.
  const auto sealed_here = load_sealed_artifact(text, sealed(artifact));
  ASSERT_FALSE(sealed_here);
  EXPECT_EQ(sealed_here.error(), load_compiled_artifact(text).error());
}

TEST(LoadCompiledArtifact, ManifestFirstPass) {
  // The entries under "EN" are copies of valid ones, so only the spelling of the key can be
  // refused.
  expect_manifest_failure([](CompileResult& a) { a.manifest["EN"] = a.manifest["en"]; }, "I18N_LOCALE_NONCANONICAL",
                          R"(artifact manifest locale must use canonical locale "en", got "EN")");
  expect_manifest_failure(
      [](CompileResult& a) {
        // Two errors in one entry: the missing bundle and a contract that disagrees with the
        // interface. The expected code shows which is reported.
        a.manifest["en"]["greeting"].bundle_locale = "fr";
        a.manifest["en"]["greeting"].contract = {{"other", "int"}};  // the bundle is looked at first
      },
      "I18N_ARTIFACT_MANIFEST", R"(manifest output "greeting" selects missing bundle "fr")");
  // The next cases take the three ways to disagree in turn: a parameter missing from the contract,
  // one too many, and one of another type.
  expect_manifest_failure([](CompileResult& a) { a.manifest["en"]["greeting"].contract = {}; },
                          "I18N_ARTIFACT_INTERFACE", R"(manifest output "greeting" has conflicting contract metadata)");
  expect_manifest_failure([](CompileResult& a) { a.manifest["en"]["greeting"].contract["more"] = "str"; },
                          "I18N_ARTIFACT_INTERFACE", R"(manifest output "greeting" has conflicting contract metadata)");
  expect_manifest_failure([](CompileResult& a) { a.manifest["en"]["greeting"].contract["name"] = "int"; },
                          "I18N_ARTIFACT_INTERFACE", R"(manifest output "greeting" has conflicting contract metadata)");
  expect_manifest_failure(
      [](CompileResult& a) {
        auto& entry = a.manifest["en"]["greeting"];
        // Both sides now have two parameters, name and zz against aa and name, so comparing the
        // counts alone would not notice the difference.
        entry.interface.emplace("zz", entry.interface.at("name"));
        entry.contract["aa"] = "str";
      },
      "I18N_ARTIFACT_INTERFACE", R"(manifest output "greeting" has conflicting contract metadata)");
}

TEST(LoadCompiledArtifact, InvalidManifestLocaleIsTheLocaleCheck) {
  // The locale has no outputs, so its key is all there is to check. The dots stand for the reason
  // that follows the quoted locale.
  expect_manifest_failure([](CompileResult& a) { a.manifest["x y"] = {}; }, "I18N_LOCALE_INVALID",
                          R"(artifact manifest locale contains invalid locale "x y": ...)");
}

TEST(LoadCompiledArtifact, OwnershipMetadataIsComplete) {
  // Six texts must not be empty, and the definition must end after it starts. With the fixture's
  // end of 5, a start of 5 or 6 is refused.
  const std::vector<std::function<void(compiled_artifact::ManifestEntry&)>> emptied = {
      [](auto& e) { e.owner.clear(); },           [](auto& e) { e.owner_source_locale.clear(); },
      [](auto& e) { e.definition_path.clear(); }, [](auto& e) { e.internal_id.clear(); },
      [](auto& e) { e.selected_layer.clear(); },  [](auto& e) { e.selected_path.clear(); },
      [](auto& e) { e.definition_start = e.definition_end; },
      [](auto& e) { e.definition_start = e.definition_end + 1; },
  };
  for (const auto& empty : emptied) {
    expect_manifest_failure([&](CompileResult& a) { empty(a.manifest["de"]["greeting.title"]); },
                            "I18N_ARTIFACT_MANIFEST",
                            R"(manifest output "greeting.title" has incomplete ownership metadata)");
  }
  // Lines, columns and declarations are not examined.
  CompileResult artifact = sample_artifact();
  auto& entry = artifact.manifest["de"]["greeting"];
  entry.definition_line = 0;
  entry.definition_column = 0;
  entry.interface.at("name").declarations.clear();
  EXPECT_TRUE(load_compiled_artifact(sealed_text(artifact)));
}

TEST(LoadCompiledArtifact, ManifestSecondPass) {
  // The four cases share this wording and differ only in the internal message asked for.
  const std::string missing = R"(manifest output "count" for "en" selects missing internal message )";
  expect_manifest_failure([](CompileResult& a) { a.manifest["en"]["count"].internal_id = "nelvo-absent"; },
                          "I18N_ARTIFACT_MANIFEST", missing + R"("nelvo-absent")");
  expect_manifest_failure(
      [](CompileResult& a) {
        // The bundle does hold this name, but as a term, and an output has to be answered by a
        // message.
        a.artifacts["en"] += "-nelvo-term = T\n";
        a.manifest["en"]["count"].internal_id = "nelvo-term";
      },
      "I18N_ARTIFACT_MANIFEST", missing + R"("nelvo-term")");
  expect_manifest_failure(
      [](CompileResult& a) {
        // A message with attributes but no value is reported as missing as well.
        a.artifacts["en"] += "nelvo-attributes =\n    .only = A\n";
        a.manifest["en"]["count"].internal_id = "nelvo-attributes";
      },
      "I18N_ARTIFACT_MANIFEST", missing + R"("nelvo-attributes")");
  // NUMBER is known to the bundle as a function, so finding the name is not enough.
  expect_manifest_failure([](CompileResult& a) { a.manifest["en"]["count"].internal_id = "NUMBER"; },
                          "I18N_ARTIFACT_MANIFEST", missing + R"("NUMBER")");
}

TEST(LoadCompiledArtifact, UnparsableBundleLocale) {
  // After the bundles of smaller keys were built.
  expect_manifest_failure([](CompileResult& a) { a.artifacts["x y"] = ""; }, "I18N_ARTIFACT_LOCALE",
                          R"(invalid artifact locale "x y": ...)");
}

// Bundles drop a locale's extensions, NUMBER keeps them.
TEST(LoadCompiledArtifact, BundleLocaleExtensionsReachOnlyNumber) {
  CompileResult artifact = sample_artifact();
  // The literal 1234 is formatted by the bundle and the second placeable by NUMBER, so one message
  // shows both locales side by side.
  const std::string text = "m = { 1234 } { NUMBER($n, profile: \"plain\") }\n";
  artifact.artifacts = {{"de", text}, {"de-u-nu-latn", text}, {"en-US-u-nu-arab", text}, {"de-u-nu-arab", text}};
  // The sample's entries name messages that the new texts do not have, so they would be refused if
  // they stayed.
  artifact.manifest.clear();
  const auto runtime = load_compiled_artifact(sealed_text(artifact));
  ASSERT_TRUE(runtime) << runtime.error().message;
  EXPECT_EQ(format(*runtime, "de", "m", {{"n", "1234"}}), "1.234 \u20681.234\u2069");
  EXPECT_EQ(format(*runtime, "de-u-nu-latn", "m", {{"n", "1234"}}), "1.234 \u20681.234\u2069");
  // The literal keeps Latin digits and the English comma, while NUMBER follows the nu-arab
  // extension and gives Arabic-Indic digits with U+066C as the separator.
  EXPECT_EQ(format(*runtime, "en-US-u-nu-arab", "m", {{"n", "1234"}}),
            "1,234 \u2068\u0661\u066c\u0662\u0663\u0664\u2069");
  EXPECT_EQ(format(*runtime, "de-u-nu-arab", "m", {{"n", "1234"}}),
            "1.234 \u2068\u0661\u066c\u0662\u0663\u0664\u2069");
}

TEST(LoadCompiledArtifact, BundleSourceAndConflicts) {
  expect_manifest_failure([](CompileResult& a) { a.artifacts["en"] += "broken {\n"; }, "I18N_ARTIFACT_SOURCE",
                          "invalid linked artifact: ...");
  // Nesting past the parser's cap is a syntax error, not a deep recursion.
  expect_manifest_failure([](CompileResult& a) { a.artifacts["en"] += "deep = " + std::string(100000, '{') + "\n"; },
                          "I18N_ARTIFACT_SOURCE", "invalid linked artifact: ...");
  // Functions, messages and terms share one set of names: a message may not be called NUMBER, and
  // a term may not reuse a message's name. Several conflicts are joined with semicolons in the
  // order of the source.
  const std::vector<std::pair<std::string, std::string>> conflicts = {
      {"NUMBER = n\n", "artifact resource conflict: message NUMBER is already defined"},
      {"SLOT = n\nNELVO_TEXT = t\n",
       "artifact resource conflict: message SLOT is already defined; message NELVO_TEXT is already defined"},
      {"-NELVO_PLURAL = n\n", "artifact resource conflict: term -NELVO_PLURAL is already defined"},
      {"nelvo-en-count = again\n", "artifact resource conflict: message nelvo-en-count is already defined"},
      {"-nelvo-en-count = term\n", "artifact resource conflict: term -nelvo-en-count is already defined"},
  };
  for (const auto& [added, message] : conflicts) {
    expect_manifest_failure([&](CompileResult& a) { a.artifacts["en"] += added; }, "I18N_ARTIFACT_CONFLICT", message);
  }
}

// Every cut of a valid artifact is refused by the reader, and every byte changed either still
// loads or fails with a diagnostic: never a crash.
TEST(LoadCompiledArtifact, TruncationsAndByteChangesFailCleanly) {
  const std::string text = text_of(sample_artifact());
  // Starts with the empty text and stops one byte short of the whole, so the closing brace is
  // missing from each cut.
  for (std::size_t size = 0; size < text.size(); ++size) {
    const auto loaded = load_compiled_artifact(std::string_view(text).substr(0, size));
    ASSERT_FALSE(loaded) << size;
    EXPECT_EQ(loaded.error().code, "I18N_ARTIFACT_JSON") << size;
  }
  // Takes every seventh byte and tries six replacements there. 0x80 is a UTF-8 continuation byte,
  // which is invalid after an ASCII character.
  for (std::size_t at = 0; at < text.size(); at += 7) {
    for (const char replacement : {'0', '"', '{', '\\', ' ', '\x80'}) {
      std::string changed = text;
      changed[at] = replacement;
      const auto loaded = load_compiled_artifact(changed);
      // Loading is a valid outcome too, for instance when the replacement equals the byte already
      // there.
      if (!loaded) {
        EXPECT_FALSE(loaded.error().code.empty());
      }
    }
  }
}

}  // namespace
