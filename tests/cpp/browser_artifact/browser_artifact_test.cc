/*
 * Builds browser artifacts from a small catalog written out by hand and compares the JSON byte for
 * byte with text that the tests put together themselves. A Fixture holds the manifest, the bundle
 * texts and the bundles parsed from those texts; build() passes its view to the builder and
 * returns the artifact or the diagnostic as JSON, so one string comparison serves success and
 * refusal alike. The tests cover the closure of referenced messages, the order in which faults are
 * reported, bundles that cannot be cut into messages, and the request reader on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "browser_artifact/browser_artifact.h"
#include "fluent/bundle.h"
#include "fluent/parser.h"
#include "i18n_common/diagnostic_json.h"
#include "i18n_common/sha256.h"

namespace {

using browser_artifact::build_browser_artifact;
using browser_artifact::CatalogView;
using compiled_artifact::ManifestEntry;

// Messages that reference each other every way a pattern can, a cycle, and blank lines and a
// leading line that belong to no chunk or to the chunk above them.
constexpr std::string_view kEnglishBundle =
    "nelvo-a = A { nelvo-b }\n"
    "nelvo-b = B { NUMBER(nelvo-c) }\n"
    "\n"
    "nelvo-c = C\n"
    "nelvo-card = Card\n"
    "    .title = { $n ->\n"
    "       *[other] { nelvo-v.attr }\n"
    "    }\n"
    "nelvo-cycle1 = { nelvo-cycle2 }\n"
    "nelvo-cycle2 = { nelvo-cycle1 }\n"
    "nelvo-v = V\n"
    "    .attr = W\n"
    "\n";

// A second bundle locale, whose closure must stay apart from the English one and come out under
// its own key.
constexpr std::string_view kGermanBundle = "nelvo-de = D { nelvo-de2 }\nnelvo-de2 = E\n";

// Sets the three fields the expected artifacts show for a message; the other fields of the entry
// keep their defaults.
ManifestEntry entry(std::string bundle_locale, std::string internal_id, compiled_artifact::TextMap contract = {}) {
  ManifestEntry value;
  value.bundle_locale = std::move(bundle_locale);
  value.internal_id = std::move(internal_id);
  value.contract = std::move(contract);
  return value;
}

// The bundle a loaded catalog holds for `text`; a text that does not parse keeps its Junk, as a
// loader that did not check it would.
fluent::Bundle loaded_bundle(std::string_view locale, const std::shared_ptr<const std::string>& text) {
  auto bundle = fluent::Bundle::create(locale);
  EXPECT_TRUE(bundle);
  auto parsed = fluent::parse_resource(fluent::SourceSlice::whole(text), fluent::kMaxLinkedNesting);
  // A failed parse still carries a resource in its error, and that one is added, so a test can
  // pair a broken text with a bundle.
  bundle->add_resource(parsed ? std::move(*parsed) : std::move(parsed.error().resource));
  return std::move(*bundle);
}

// A catalog with outputs for "en", none for "en-US", and bundles for "en" and "de". The members
// are initialised before the constructor body runs, so each bundle is parsed from the very string
// that artifacts holds. Change a text through set_text to keep the two in step; a test that wants
// them to disagree assigns to artifacts alone.
struct Fixture {
  Fixture() {
    for (const auto& [locale, text] : artifacts) bundles.emplace(locale, loaded_bundle(locale, text));
  }
  // Replaces the text and then the bundle parsed from it; the order matters, because the bundle is
  // loaded from the new map entry.
  void set_text(const std::string& locale, std::string_view text) {
    artifacts[locale] = std::make_shared<const std::string>(text);
    bundles.insert_or_assign(locale, loaded_bundle(locale, artifacts[locale]));
  }

  // Several rows exist for one edge each. In byte order "card-title" falls between "card" and
  // "card.title", and "cards" follows them, so selecting the message "card" has to pick out its
  // attribute without taking its neighbours. "lost" names a message that the English text does not
  // define, "nowhere" a locale without a bundle, and "en-US" is compiled but has no outputs.
  compiled_artifact::Manifest manifest{
      {"en",
       {{"a", entry("en", "nelvo-a")},
        {"c", entry("en", "nelvo-c")},
        {"card", entry("en", "nelvo-card", {{"n", "int"}, {"label", "str"}})},
        {"card.title", entry("en", "nelvo-card")},
        {"card-title", entry("en", "nelvo-c")},
        {"cards", entry("en", "nelvo-c")},
        {"cycle", entry("en", "nelvo-cycle1")},
        {"german", entry("de", "nelvo-de")},
        {"lost", entry("en", "nelvo-missing")},
        {"nowhere", entry("fr", "nelvo-x")}}},
      {"en-US", {}}};
  // "fr" is left out on purpose: the "nowhere" row depends on its absence.
  compiled_artifact::OrderedMap<std::shared_ptr<const std::string>> artifacts{
      {"en", std::make_shared<const std::string>(kEnglishBundle)},
      {"de", std::make_shared<const std::string>(kGermanBundle)}};
  compiled_artifact::OrderedMap<fluent::Bundle> bundles;
  // Taken afresh for each build, so changes made to the members between two builds are seen.
  CatalogView view() const { return {"rev-1", "formats-1", manifest, artifacts, bundles}; }
};

// Returns the artifact, or the diagnostic written as JSON, so a test that expects success shows
// the whole diagnostic when it fails.
std::string build(const Fixture& fixture, std::string_view locale, std::string_view request) {
  const auto artifact = build_browser_artifact(fixture.view(), locale, request);
  return artifact ? *artifact : i18n_common::write_diagnostic_json(artifact.error());
}

// The message is spliced in without escaping, so callers write a quote inside it as \" already.
// The path, position and message_id fields are null because these refusals point at no place in a
// source file.
std::string diagnostic(std::string_view code, std::string_view message) {
  return "{\"code\":\"" + std::string(code) + "\",\"message\":\"" + std::string(message) +
         "\",\"path\":null,\"start\":null,\"end\":null,\"line\":null,\"column\":null,\"message_id\":null,"
         "\"related\":[]}";
}

// The artifact as an independent writer would put it together.
std::string expected_artifact(std::string_view locale, std::string_view messages, std::string_view bundles) {
  // The revision hashes the values alone, as a JSON array without keys, starting with schema
  // version 1. The two JSON arguments go in as they stand, so callers must write them without
  // extra spaces and with their keys in the order the artifact uses.
  const std::string values = "1,\"@fluent/bundle@0.19.1\",\"rev-1\",\"formats-1\",\"" + std::string(locale) + "\"," +
                             std::string(messages) + "," + std::string(bundles);
  const std::string revision = i18n_common::sha256_hex("[" + values + "]");
  return "{\"schema_version\":1,\"runtime\":\"@fluent/bundle@0.19.1\",\"catalog_revision\":\"rev-1\","
         "\"formats_revision\":\"formats-1\",\"requested_locale\":\"" +
         std::string(locale) + "\",\"messages\":" + std::string(messages) + ",\"bundles\":" + std::string(bundles) +
         ",\"revision\":\"" + revision + "\"}";
}

// Both request forms may be empty, and the array form may stop after its first list or before it.
// White space around the JSON is accepted. Each spelling must give the same bytes, revision
// included.
TEST(BrowserArtifact, EmptyRequests) {
  const Fixture fixture;
  const std::string empty = expected_artifact("en", "{}", "{}");
  for (const std::string_view request : {"{}", "[]", " \t\r\n{} \n", "[[]]", "[[],[]]", "{\"outputs\":[],\"messages\":[]}"}) {
    EXPECT_EQ(build(fixture, "en", request), empty) << request;
  }
  // A locale with no outputs still counts as compiled, unlike "xx" in the refusal rows, which has
  // no manifest entry at all.
  EXPECT_EQ(build(fixture, "en-US", "{}"), expected_artifact("en-US", "{}", "{}"));
}

// Selecting an output brings in each message it reaches, cut from the bundle text as it stands and
// kept in text order, with nothing unreachable added.
TEST(BrowserArtifact, ClosureOfTheSelectedMessagesInTextOrder) {
  const Fixture fixture;
  // a -> b -> c through a function argument; chunks keep their blank lines.
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["a"]})"),
            expected_artifact("en", R"({"a":{"bundle_locale":"en","internal_id":"nelvo-a","contract":{}}})",
                              R"({"en":"nelvo-a = A { nelvo-b }\nnelvo-b = B { NUMBER(nelvo-c) }\n\nnelvo-c = C\n"})"));
  // The blank line above nelvo-c belongs to the chunk of nelvo-b, so it is missing here, while the
  // closure of "a" above keeps it.
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["c"]})"),
            expected_artifact("en", R"({"c":{"bundle_locale":"en","internal_id":"nelvo-c","contract":{}}})",
                              R"({"en":"nelvo-c = C\n"})"));
  // A reference inside a select variant of an attribute, to another message's attribute; the
  // last chunk runs to the end of the text.
  const std::string card_messages =
      R"({"card":{"bundle_locale":"en","internal_id":"nelvo-card","contract":{"label":"str","n":"int"}},)"
      R"("card.title":{"bundle_locale":"en","internal_id":"nelvo-card","contract":{}}})";
  // The blank line that ends the English text stays with nelvo-v, which is why this closure ends
  // in two newlines.
  const std::string card_bundles =
      R"({"en":"nelvo-card = Card\n    .title = { $n ->\n       *[other] { nelvo-v.attr }\n    }\n)"
      R"(nelvo-v = V\n    .attr = W\n\n"})";
  // Asking for a message selects its own output and its attribute outputs: "card" gives "card" and
  // "card.title", but not "card-title" or "cards".
  EXPECT_EQ(build(fixture, "en", R"({"messages":["card"]})"), expected_artifact("en", card_messages, card_bundles));
  // An output that is also covered by a requested message is no repetition; it is written once.
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["card.title"],"messages":["card"]})"),
            build(fixture, "en", R"({"messages":["card"]})"));
  // In the array form the outputs come first and the messages second; in the object form the keys
  // may come in either order.
  EXPECT_EQ(build(fixture, "en", R"([["card.title"],["card"]])"),
            build(fixture, "en", R"({"messages":["card"],"outputs":["card.title"]})"));
  // A cycle ends.
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["cycle"]})"),
            expected_artifact("en", R"({"cycle":{"bundle_locale":"en","internal_id":"nelvo-cycle1","contract":{}}})",
                              R"({"en":"nelvo-cycle1 = { nelvo-cycle2 }\nnelvo-cycle2 = { nelvo-cycle1 }\n"})"));
  // Two bundle locales, each with its own closure.
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["german","c"]})"),
            expected_artifact("en",
                              R"({"c":{"bundle_locale":"en","internal_id":"nelvo-c","contract":{}},)"
                              R"("german":{"bundle_locale":"de","internal_id":"nelvo-de","contract":{}}})",
                              R"({"de":"nelvo-de = D { nelvo-de2 }\nnelvo-de2 = E\n","en":"nelvo-c = C\n"})"));
}

// Most rows hold more than one fault, and the expected diagnostic shows which check runs first.
// The order is the request's JSON, the locale, empty or repeated names among the outputs and then
// the messages, unknown messages, unknown outputs, and last the bundles.
TEST(BrowserArtifact, RefusalsInCheckingOrder) {
  const Fixture fixture;
  // Two rows show more than the order of the checks. "car" is refused although "card" exists, so a
  // prefix is no match. Of the unknown outputs "zz" and "aa" the second is reported, so names are
  // looked up in sorted order and not in the order of the request.
  const std::pair<std::pair<std::string_view, std::string_view>, std::string> rows[] = {
      {{"xx", "{"}, diagnostic("I18N_BROWSER_REQUEST_JSON",
                               "invalid browser artifact request: EOF while parsing an object at line 1 column 2")},
      {{"xx", R"({"outputs":[""]})"}, diagnostic("I18N_BROWSER_LOCALE", R"(browser artifact locale \"xx\" is not compiled)")},
      {{"EN", "{}"}, diagnostic("I18N_BROWSER_LOCALE", R"(browser artifact locale \"EN\" is not compiled)")},
      {{"en", R"({"outputs":["zz","zz"]})"}, diagnostic("I18N_BROWSER_OUTPUT", R"(browser output \"zz\" is empty or repeated)")},
      {{"en", R"({"outputs":["zz",""]})"}, diagnostic("I18N_BROWSER_OUTPUT", R"(browser output \"\" is empty or repeated)")},
      {{"en", R"({"outputs":["zz"],"messages":["a","a"]})"},
       diagnostic("I18N_BROWSER_MESSAGE", R"(browser message \"a\" is empty or repeated)")},
      {{"en", R"({"messages":[""]})"}, diagnostic("I18N_BROWSER_MESSAGE", R"(browser message \"\" is empty or repeated)")},
      {{"en", R"({"outputs":["zz"],"messages":["car"]})"},
       diagnostic("I18N_BROWSER_MESSAGE", R"(unknown browser message \"car\" for locale \"en\")")},
      {{"en", R"({"outputs":["zz","aa","c"]})"},
       diagnostic("I18N_BROWSER_OUTPUT", R"(unknown browser output \"aa\" for locale \"en\")")},
      {{"en", R"({"outputs":["nowhere"]})"}, diagnostic("I18N_BROWSER_BUNDLE", R"(browser partition refers to missing bundle \"fr\")")},
      {{"en", R"({"outputs":["lost"]})"},
       diagnostic("I18N_BROWSER_BUNDLE", R"(browser bundle closure refers to missing internal message \"nelvo-missing\")")},
  };
  for (const auto& [arguments, expected] : rows) {
    EXPECT_EQ(build(fixture, arguments.first, arguments.second), expected) << arguments.second;
  }
}

TEST(BrowserArtifact, CheckedTextsThatAreNotMessagesOnlyAreRefused) {
  Fixture fixture;
  // A term, a comment and an entry that does not parse. In the first two texts nelvo-c itself is
  // well formed, yet the bundle is refused as a whole.
  for (const std::string_view text : {"nelvo-c = C\n-term = T\n", "# comment\n\nnelvo-c = C\n", "nelvo-c = {\n"}) {
    fixture.set_text("en", text);
    EXPECT_EQ(build(fixture, "en", R"({"outputs":["c"]})"),
              diagnostic("I18N_BROWSER_BUNDLE", "checked browser bundle contains a non-message entry"))
        << text;
  }
  // A bundle that was not loaded from the text beside it.
  fixture.set_text("en", "nelvo-c = C\n");
  // The bundle still holds nelvo-c, while the text beside it now has another ID of the same length
  // in its place.
  fixture.artifacts["en"] = std::make_shared<const std::string>("nelvo-x = C\n");
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["c"]})"),
            diagnostic("I18N_BROWSER_BUNDLE", "checked browser bundle does not match its text"));
  // Here the text ends before the ID could, so the comparison has to cope with a text shorter than
  // the name it looks for.
  fixture.artifacts["en"] = std::make_shared<const std::string>("nelvo");
  EXPECT_EQ(build(fixture, "en", R"({"outputs":["c"]})"),
            diagnostic("I18N_BROWSER_BUNDLE", "checked browser bundle does not match its text"));
}

// Placeables and call arguments nested 90 levels around a select whose other variant references
// a message: the closure still finds it.
TEST(BrowserArtifact, ReferencesDeepInATreeAreFound) {
  Fixture fixture;
  std::string deep = "nelvo-c = ";
  std::string closing = "\n";
  // Each of the 60 turns opens a placeable and the 30 odd ones also open a call, which gives the
  // 90 levels.
  for (std::size_t level = 0; level < 60; ++level) {
    // Closers go in at the front, so the innermost level is closed first.
    deep += level % 2 ? "{ NUMBER(" : "{ ";
    closing.insert(0, level % 2 ? ") }" : " }");
  }
  // nelvo-y lies between the two linked messages but nothing refers to it, so it shows whether the
  // closure picks chunks or copies the whole text.
  deep += "{ $n ->\n [one] x\n *[other] { nelvo-z }\n}" + closing + "nelvo-y = Y\nnelvo-z = Z\n";
  fixture.set_text("en", deep);
  const auto artifact = build(fixture, "en", R"({"outputs":["c"]})");
  // The text is searched inside the artifact's JSON, where a newline is written as a backslash and
  // an n.
  EXPECT_NE(artifact.find("nelvo-z = Z\\n"), std::string::npos) << artifact.substr(0, 300);
  EXPECT_EQ(artifact.find("nelvo-y"), std::string::npos) << artifact.substr(0, 300);
}

// The reader checks the shape alone: repeated and empty names come through here unchanged, and are
// refused later, when the artifact is built.
TEST(BrowserArtifactRequest, ReadsBothFormsStrictly) {
  const auto both = browser_artifact::read_browser_artifact_request(R"({"messages":["m"],"outputs":["o","o",""]})");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->outputs, (std::vector<std::string>{"o", "o", ""}));
  EXPECT_EQ(both->messages, (std::vector<std::string>{"m"}));
  // Columns count from 1 and name the start of the offending token: in the row with "outputs"
  // twice, the second key opens at column 15.
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"null", "invalid type: null, expected struct BrowserArtifactRequest at line 1 column 1"},
      {"1", "invalid type: integer `1`, expected struct BrowserArtifactRequest at line 1 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct BrowserArtifactRequest at line 1 column 1"},
      {R"({"outputs":null})", "invalid type: null, expected a sequence at line 1 column 12"},
      {R"({"outputs":[],"outputs":[]})", "duplicate field `outputs` at line 1 column 15"},
      {R"({"other":[]})", "unknown field `other`, expected `outputs` or `messages` at line 1 column 2"},
      {R"([[],[],[]])", "trailing characters at line 1 column 8"},
      {R"({} x)", "trailing characters at line 1 column 4"},
      {R"([[1]])", "invalid type: integer `1`, expected a string at line 1 column 3"},
  };
  for (const auto& [text, message] : refused) {
    const auto request = browser_artifact::read_browser_artifact_request(text);
    ASSERT_FALSE(request) << text;
    EXPECT_EQ(request.error().text(), message) << text;
  }
}

}  // namespace
