/*
 * Checks how a message with slots is turned into a JSON list of text and slot segments. The
 * end-to-end tests go through rich(), which resolves against one shared runtime, and compare whole
 * results or the code and text of the first error. The others take two parts singly: making a
 * marker, which must not already occur in a catalog text or an argument, and cutting a resolved
 * text at its markers. Byte sources with fixed or failing output replace the random one where a
 * test needs a known marker or draw count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_runtime/artifact_fixture.h"
#include "catalog_runtime/catalog_runtime.h"
#include "catalog_runtime/message_resolution.h"
#include "i18n_common/sha256.h"

namespace {

using catalog_runtime::CatalogRuntime;
using catalog_runtime::make_slot_marker;
using catalog_runtime::resolve_rich_message;
using catalog_runtime::resolve_rich_segments;
using catalog_runtime::RichSegment;
using catalog_runtime::TaggedArgs;
using catalog_runtime_testing::loaded;
using catalog_runtime_testing::single_bundle_artifact;

// A byte source that gives `byte` repeated, counting its calls.
struct FixedBytes {
  unsigned char byte;
  // A pointer, so that the const call operator can count and the test can read the total
  // afterwards.
  int* calls;
  std::expected<void, std::string> operator()(std::span<unsigned char> bytes) const {
    ++*calls;
    std::memset(bytes.data(), byte, bytes.size());
    return {};
  }
};

// Each output pairs a message id with its parameters and their types, where "Slot" marks a
// parameter filled by a slot and not by an argument.
CatalogRuntime load(std::string linked_text, const std::vector<std::pair<std::string, compiled_artifact::TextMap>>& outputs) {
  return loaded(single_bundle_artifact(std::move(linked_text), outputs));
}

// Built once, on the first call, and then shared by const reference, so a test cannot change what
// another sees.
const CatalogRuntime& rich_runtime() {
  static const CatalogRuntime runtime = load(
      "plain = Just text\n"
      "empty = {\"\"}\n"
      "link = Read { SLOT($link) } now, { NELVO_TEXT($name) }\n"
      "pair = { SLOT($a) }{ SLOT($b) } and { SLOT($a) }\n"
      "choice = { NELVO_PLURAL($n) ->\n"
      "    [one] { SLOT($icon) } one\n"
      "   *[other] many\n"
      "}\n",
      {{"plain", {}},
       {"empty", {}},
       {"link", {{"link", "Slot"}, {"name", "str"}}},
       {"pair", {{"a", "Slot"}, {"b", "Slot"}}},
       {"choice", {{"icon", "Slot"}, {"n", "int"}}}});
  return runtime;
}

std::expected<std::string, i18n_common::I18nDiagnostic> rich(std::string_view id, std::string_view args,
                                                            std::string_view slots) {
  return resolve_rich_message(rich_runtime(), "en", id, args, slots, std::nullopt);
}

// The tail of a successful result, from after the comma behind the segments to the closing brace.
constexpr std::string_view kSelection =
    R"("requested_locale":"en","selected_locale":"en","owner":"app","owner_source_locale":"en",)"
    R"("selected_layer":"base","selected_path":"app/en.ftl","used_fallback":false})";

TEST(ResolveRichMessage, SegmentsAroundSlots) {
  // Slots come out in the order of the text: "pair" is passed b then a, yet yields a, b, " and ",
  // a. A name passed twice is accepted, and an empty text yields no segment at all. The argument
  // in the "link" row holds the start of a marker, which must stay text. Its isolates sit in an
  // ordinary literal because a raw one would keep the escapes as written.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"plain", "{}", "[]", R"([{"type":"text","value":"Just text"}])"},
      {"empty", "{}", "[]", "[]"},
      {"link", R"({"name":["str","__NELVO_SLOT_"]})", R"(["link","link"])",
       R"([{"type":"text","value":"Read "},{"type":"slot","name":"link"},)"
       R"({"type":"text","value":" now, )" "\u2068__NELVO_SLOT_\u2069" R"("}])"},
      {"pair", "{}", R"(["b","a"])",
       R"([{"type":"slot","name":"a"},{"type":"slot","name":"b"},{"type":"text","value":" and "},)"
       R"({"type":"slot","name":"a"}])"},
      {"choice", R"({"n":["int","1"]})", R"(["icon"])",
       R"([{"type":"slot","name":"icon"},{"type":"text","value":" one"}])"},
  };
  for (const auto& [id, args, slots, segments] : cases) {
    const auto result = rich(id, args, slots);
    ASSERT_TRUE(result) << id << ": " << result.error().message;
    EXPECT_EQ(*result, "{\"segments\":" + segments + "," + std::string(kSelection)) << id;
  }
}

TEST(ResolveRichMessage, ErrorsInOrder) {
  // The args "x" are not JSON, yet a missing output or a bad slot list is reported first, so this
  // order must be kept. Slot names count among the names got: {} with slot link gives got
  // {"link"}. A wrong tag is reported even where the value does not fit it either. In the last row
  // n=2 picks the variant without $icon, which shows only once the message is resolved.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>> cases = {
      {"absent", "x", "x", "I18N_OUTPUT_MISSING", R"(no compiled output "absent" for "en")"},
      {"link", "x", "{}", "I18N_SLOT_NAMES_JSON",
       "invalid Slot-name set: invalid type: map, expected a sequence at line 1 column 1"},
      {"link", "x", "[1]", "I18N_SLOT_NAMES_JSON",
       "invalid Slot-name set: invalid type: integer `1`, expected a string at line 1 column 2"},
      {"link", "x", "[] x", "I18N_SLOT_NAMES_JSON", "invalid Slot-name set: trailing characters at line 1 column 4"},
      {"link", "x", R"(["name"])", "I18N_SLOT_SET", R"(message "link" expected Slots {"link"}, got {"name"})"},
      {"plain", "x", R"(["a"])", "I18N_SLOT_SET", R"(message "plain" expected Slots {}, got {"a"})"},
      {"link", "x", R"(["link"])", "I18N_ARGUMENT_JSON", "invalid message args: expected value at line 1 column 1"},
      {"link", R"({"link":["slot","__NELVO_SLOT___"],"name":["str","x"]})", R"(["link"])",
       "I18N_SLOT_ARGUMENT_COLLISION", "Slot names must not also appear in scalar message arguments"},
      {"link", "{}", R"(["link"])", "I18N_ARGUMENT_SET",
       R"(message "link" expected args {"link", "name"}, got {"link"})"},
      {"link", R"({"name":["int","x"]})", R"(["link"])", "I18N_ARGUMENT_TAG",
       R"($name expects wire type "str", got "int")"},
      {"choice", R"({"n":["int","2"]})", R"(["icon"])", "I18N_REQUIRED_SLOT_MISSING",
       "resolved rich message omitted required Slot $icon"},
  };
  for (const auto& [id, args, slots, code, message] : cases) {
    const auto result = rich(id, args, slots);
    ASSERT_FALSE(result) << id << " " << args << " " << slots;
    EXPECT_EQ(result.error().code, code) << args << " " << slots;
    EXPECT_EQ(result.error().message, message) << args << " " << slots;
  }
}

TEST(SlotMarker, ShapeAndDigest) {
  const CatalogRuntime& runtime = rich_runtime();
  const auto first = make_slot_marker("link", {}, runtime, catalog_runtime::system_random_bytes);
  const auto second = make_slot_marker("link", {}, runtime, catalog_runtime::system_random_bytes);
  ASSERT_TRUE(first && second);
  // The layout in numbers: 13 characters of prefix, 32 random hex digits, "_", 64 hex digits of
  // the name's digest and "__", so 13 + 32 + 1 + 64 + 2 = 112.
  ASSERT_EQ(first->size(), 112u);
  EXPECT_TRUE(first->starts_with("__NELVO_SLOT_"));
  EXPECT_EQ(first->substr(45), "_" + i18n_common::sha256_hex("link") + "__");
  EXPECT_EQ(first->find_first_not_of("0123456789abcdef", 13), 45u);
  EXPECT_NE(first->substr(13, 32), second->substr(13, 32));
  int calls = 0;
  // The byte 0xa5 shows up as "a5" sixteen times, so 16 bytes are drawn, and one draw is enough
  // when nothing collides.
  const auto fixed = make_slot_marker("x", {}, runtime, FixedBytes{0xa5, &calls});
  ASSERT_TRUE(fixed);
  EXPECT_EQ(*fixed, "__NELVO_SLOT_a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5_" + i18n_common::sha256_hex("x") + "__");
  EXPECT_EQ(calls, 1);
}

TEST(SlotMarker, CollisionsAreRetriedThirtyTwoTimes) {
  // What a source of zero bytes makes for the name "s": each byte gives two zeros.
  const std::string colliding = "__NELVO_SLOT_" + std::string(32, '0') + "_" + i18n_common::sha256_hex("s") + "__";
  const CatalogRuntime in_text = load("m = " + colliding + "\n", {});
  int calls = 0;
  const auto failed = make_slot_marker("s", {}, in_text, FixedBytes{0, &calls});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "I18N_SLOT_MARKER_COLLISION");
  EXPECT_EQ(failed.error().message, "could not create a collision-free Slot marker");
  EXPECT_EQ(calls, 32);
  // In an argument value, too; another Slot name gives another marker.
  calls = 0;
  // The brackets show that a marker inside a longer value counts as a collision, not just an equal
  // value.
  EXPECT_FALSE(make_slot_marker("s", TaggedArgs{{"v", {"str", "<" + colliding + ">"}}}, rich_runtime(),
                                FixedBytes{0, &calls}));
  EXPECT_EQ(calls, 32);
  EXPECT_TRUE(make_slot_marker("t", {}, in_text, FixedBytes{0, &calls}));
  // In a later bundle's text as in the first.
  compiled_artifact::CompileResult two_texts = single_bundle_artifact("m = x\n", {});
  // The first text holds no marker, so a check that stopped after it would accept the zero bytes.
  two_texts.artifacts["fr"] = "m = " + colliding + "\n";
  calls = 0;
  EXPECT_FALSE(make_slot_marker("s", {}, loaded(two_texts), FixedBytes{0, &calls}));
  EXPECT_EQ(calls, 32);
  // A source that collides only at first.
  int draws = 0;
  const auto eventually = make_slot_marker("s", {}, in_text, [&](std::span<unsigned char> bytes) {
    // Draws 1 to 31 give zeros and collide; the 32nd gives ones and is the last one allowed, so a
    // limit one lower would fail here.
    std::memset(bytes.data(), ++draws < 32 ? 0 : 1, bytes.size());
    return std::expected<void, std::string>();
  });
  ASSERT_TRUE(eventually);
  EXPECT_EQ(draws, 32);
}

TEST(SlotMarker, FailingSourceIsTheRandomError) {
  const auto failed = make_slot_marker("s", {}, rich_runtime(), [](std::span<unsigned char>) {
    return std::expected<void, std::string>(std::unexpect, "no entropy");
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "I18N_RANDOM");
  EXPECT_EQ(failed.error().message, "could not create a Slot marker: no entropy");
  const auto through_rich = resolve_rich_message(rich_runtime(), "en", "link", R"({"name":["str","x"]})", R"(["link"])",
                                                 std::nullopt, [](std::span<unsigned char>) {
                                                   return std::expected<void, std::string>(std::unexpect, "gone");
                                                 });
  ASSERT_FALSE(through_rich);
  EXPECT_EQ(through_rich.error().code, "I18N_RANDOM");
}

TEST(ResolveRichSegments, EarliestMarkerThenSmallerName) {
  const compiled_artifact::TextMap markers = {{"a", "<ab>"}, {"b", "<a"}};
  // At offset 1 both markers match and the smaller name a wins, taking all of "<ab>"; with b the
  // text "b>" would be left over. At offset 6 just b matches, and a follows at 8. Slots that touch
  // have no empty text between them.
  const auto segments = resolve_rich_segments("x<ab>y<a<ab>", markers);
  ASSERT_TRUE(segments) << segments.error().message;
  EXPECT_EQ(*segments, (std::vector<RichSegment>{{RichSegment::Kind::text, "x"},
                                                 {RichSegment::Kind::slot, "a"},
                                                 {RichSegment::Kind::text, "y"},
                                                 {RichSegment::Kind::slot, "b"},
                                                 {RichSegment::Kind::slot, "a"}}));
  // Both c and d are absent from the text; the smaller name is the one reported.
  const auto missing = resolve_rich_segments("x<ab>", {{"a", "<ab>"}, {"c", "!"}, {"d", "?"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "resolved rich message omitted required Slot $c");
}

}  // namespace
