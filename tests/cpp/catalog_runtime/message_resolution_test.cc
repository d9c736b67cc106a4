/*
 * Formats messages from a small runtime and checks the text, the reported selection and the exact
 * diagnostics. Refusals are rows of a table that also fixes the order of the checks: the output is
 * looked up first, then the arguments are read, their names compared with the contract, and their
 * types and values checked before formatting. The last test looks at the argument reader alone,
 * its error positions and its round trip through the writer.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalog_runtime/artifact_fixture.h"
#include "catalog_runtime/catalog_runtime.h"
#include "catalog_runtime/message_resolution.h"

namespace {

using catalog_runtime::CatalogRuntime;
using catalog_runtime::format_catalog_message;
using catalog_runtime::read_tagged_args;
using catalog_runtime::TaggedArgs;
using catalog_runtime_testing::CompileResult;
using catalog_runtime_testing::manifest_entry;
using catalog_runtime_testing::loaded;
using catalog_runtime_testing::single_bundle_artifact;

// The outputs under "en" and "en-GB", and "title.tooltip" answered by "title" under "en".
CatalogRuntime runtime_of(std::string linked_text,
                          const std::vector<std::pair<std::string, compiled_artifact::TextMap>>& outputs) {
  // Both locales are answered by the bundle "en", so a request for "en-GB" gives a fallback result
  // without a second bundle.
  CompileResult artifact = single_bundle_artifact(std::move(linked_text), outputs, {"en", "en-GB"});
  // Lets a test ask for "title" with the attribute "tooltip" and get an answer from the message
  // "title".
  artifact.manifest["en"]["title.tooltip"] = manifest_entry("en", "title");
  return loaded(artifact);
}

const CatalogRuntime& scalar_runtime() {
  // Built on the first call and shared by the tests that use it. Two messages load but cannot be
  // formatted: "weird" has a source type that argument checking refuses, and "broken" refers to a
  // message that does not exist.
  static const CatalogRuntime runtime = runtime_of(
      "title = Title\n"
      "hello = Hello { NELVO_TEXT($name) }\n"
      "typed = { NELVO_TEXT($a) } { NELVO_TEXT($b) } { NELVO_TEXT($c) } { NELVO_TEXT($d) } { NELVO_TEXT($e) }\n"
      "weird = { NELVO_TEXT($x) }\n"
      "broken = { missing-message }\n",
      {{"title", {}},
       {"hello", {{"name", "str"}}},
       {"typed", {{"a", "int"}, {"b", "Decimal"}, {"c", "datetime"}, {"d", "scalar"}, {"e", "Slot"}}},
       {"weird", {{"x", "float"}}},
       {"broken", {}}});
  return runtime;
}

// One refused call: the output and arguments to ask for, then the code and the whole message
// expected back.
struct Failure {
  std::string message_id;
  std::string args_json;
  std::string code;
  std::string message;
};

TEST(FormatCatalogMessage, ChecksInOrder) {
  // Valid values for all five parameters, without the outer braces. A row appends a repeat of one
  // name, and because the last repeat counts, that single value replaces the valid one while the
  // others stay good.
  const std::string good_typed =
      R"("a":["int","-7"],"b":["decimal","-0.50"],"c":["datetime","2024-01-02T03:04:05Z"],"d":["int","3"],)"
      R"("e":["slot","__NELVO_SLOT_x__"])";
  // Some rows hold two errors to show which check comes first. "absent" comes with text that is
  // not JSON, yet the missing output is reported. The int value with a trailing newline is refused
  // for the paragraph boundary and not for its number format. Names in the argument set messages
  // are sorted, so b and a are shown as a and b.
  const std::vector<Failure> failures = {
      {"absent", "not json", "I18N_OUTPUT_MISSING", R"(no compiled output "absent" for "en")"},
      {"hello", "[]", "I18N_ARGUMENT_JSON", "invalid message args: invalid type: sequence, expected a map at line 1 column 1"},
      {"title", R"({"x":["str","1"]})", "I18N_ARGUMENT_SET", R"(message "title" expected args {}, got {"x"})"},
      {"typed", R"({"b":["int","1"],"a":["int","1"]})", "I18N_ARGUMENT_SET",
       R"(message "typed" expected args {"a", "b", "c", "d", "e"}, got {"a", "b"})"},
      {"weird", R"({"x":["str","1"]})", "I18N_ARGUMENT_TYPE_UNSUPPORTED", R"(unsupported source type "float" for $x)"},
      {"typed", "{" + good_typed + R"(,"a":["decimal","1"]})", "I18N_ARGUMENT_TAG",
       R"($a expects wire type "int", got "decimal")"},
      {"typed", "{" + good_typed + R"(,"d":["slot","__NELVO_SLOT_x__"]})", "I18N_ARGUMENT_TAG",
       R"($d expects a safe scalar wire type, got "slot")"},
      {"typed", "{" + good_typed + R"(,"d":["Decimal","1"]})", "I18N_ARGUMENT_TAG",
       R"($d expects a safe scalar wire type, got "Decimal")"},
      {"hello", R"({"name":["str","a\u2068b"]})", "I18N_ARGUMENT_BIDI",
       "$name contains a prohibited bidi-control character"},
      {"hello", R"({"name":["str","a\nb"]})", "I18N_ARGUMENT_PARAGRAPH", "$name contains a paragraph boundary"},
      {"hello", R"({"name":["str","a\u0085b"]})", "I18N_ARGUMENT_PARAGRAPH", "$name contains a paragraph boundary"},
      {"typed", "{" + good_typed + R"(,"a":["int","1\n"]})", "I18N_ARGUMENT_PARAGRAPH",
       "$a contains a paragraph boundary"},
      {"typed", "{" + good_typed + R"(,"a":["int","-0"]})", "I18N_ARGUMENT_VALUE", "$a has an invalid int wire value"},
      {"typed", "{" + good_typed + R"(,"b":["decimal","1."]})", "I18N_ARGUMENT_VALUE",
       "$b has an invalid Decimal wire value"},
      {"typed", "{" + good_typed + R"(,"c":["datetime","2024-01-02"]})", "I18N_ARGUMENT_VALUE",
       "$c has an invalid datetime wire value"},
      {"typed", "{" + good_typed + R"(,"d":["decimal","1e3"]})", "I18N_ARGUMENT_VALUE",
       "$d has an invalid scalar wire value"},
      {"typed", "{" + good_typed + R"(,"e":["slot","__NELVO_SLOT_"]})", "I18N_ARGUMENT_VALUE",
       "$e has an invalid Slot wire value"},
      // The first parameter in name order decides, whichever check fails it; later repeats win.
      {"typed", "{" + good_typed + R"(,"b":["str","x"],"a":["int","x"]})", "I18N_ARGUMENT_VALUE",
       "$a has an invalid int wire value"},
      {"broken", "{}", "I18N_FORMAT", "message format failed: [unknown message missing-message]"},
  };
  for (const auto& [id, args, code, message] : failures) {
    const auto resolved = format_catalog_message(scalar_runtime(), "en", id, args, std::nullopt);
    ASSERT_FALSE(resolved) << id << " " << args;
    EXPECT_EQ(resolved.error().code, code) << args;
    EXPECT_EQ(resolved.error().message, message) << args;
  }
}

TEST(FormatCatalogMessage, ResolvesAndReportsTheSelection) {
  // The raw string leaves the escape to the JSON reader. U+2028 is accepted within a value, unlike
  // the newline and U+0085 refused above.
  const auto resolved = format_catalog_message(scalar_runtime(), "en-GB", "hello",
                                               R"( {"name":{"value":"Ann\u2028","type":"str"}} )", std::nullopt);
  ASSERT_TRUE(resolved) << resolved.error().message;
  EXPECT_EQ(resolved->text, "Hello \u2068Ann\u2028\u2069");
  // The request was for "en-GB" and the entry selects "en", so used_fallback is true. U+2028 and
  // the isolation marks are written as they are, not escaped.
  EXPECT_EQ(catalog_runtime::write_resolution_json(*resolved),
            "{\"text\":\"Hello \u2068Ann\u2028\u2069\",\"requested_locale\":\"en-GB\",\"selected_locale\":\"en\","
            "\"owner\":\"app\",\"owner_source_locale\":\"en\",\"selected_layer\":\"base\","
            "\"selected_path\":\"app/en.ftl\",\"used_fallback\":true}");
  const auto same = format_catalog_message(scalar_runtime(), "en", "title", "{}", std::nullopt);
  ASSERT_TRUE(same);
  EXPECT_FALSE(same->used_fallback);
  // Accepted values reach the text unchanged: -0.50 keeps its last zero and 2.0 its fraction. The
  // datetime 1T2+ passes although it names no calendar date, so the check concerns the form only.
  const auto typed = format_catalog_message(
      scalar_runtime(), "en", "typed",
      R"({"a":["int","-7"],"b":["decimal","-0.50"],"c":["datetime","1T2+"],"d":["decimal","2.0"],)"
      R"("e":["slot","__NELVO_SLOT__"]})",
      std::nullopt);
  ASSERT_TRUE(typed) << typed.error().message;
  EXPECT_EQ(typed->text,
            "\u2068-7\u2069 \u2068-0.50\u2069 \u20681T2+\u2069 \u20682.0\u2069 \u2068__NELVO_SLOT__\u2069");
}

TEST(FormatCatalogMessage, OutputsAreMatchedExactly) {
  // The requested locale is not canonicalized before the lookup, so "EN" does not find the outputs
  // of "en".
  const auto upper = format_catalog_message(scalar_runtime(), "EN", "title", "{}", std::nullopt);
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error().message, R"(no compiled output "title" for "EN")");
  // The attribute is joined to the message id with a dot, which makes "title.tooltip" the output
  // that is looked up.
  const auto attribute = format_catalog_message(scalar_runtime(), "en", "title", "{}", "tooltip");
  ASSERT_TRUE(attribute) << attribute.error().message;
  EXPECT_EQ(attribute->text, "Title");  // the internal message's value
  // An empty attribute differs from none: the dot is still added and "title." is not found. The
  // arguments are not JSON, but the lookup fails before they are read.
  const auto empty_attribute = format_catalog_message(scalar_runtime(), "en", "title", "nonsense", "");
  ASSERT_FALSE(empty_attribute);
  EXPECT_EQ(empty_attribute.error().message, R"(no compiled output "title." for "en")");
}

TEST(ReadTaggedArgs, ReaderTexts) {
  // Columns count from 1. In the first text the inner object opens at column 6 and closes at
  // column 19, where the missing value is noticed; in the text with the one-element array, column
  // 12 is the closing bracket.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a":{"type":"str"}})", "missing field `value` at line 1 column 19"},
      {R"({"a":{"value":"x"}})", "missing field `type` at line 1 column 18"},
      {R"({"a":{"type":"str","type":"str"}})", "duplicate field `type` at line 1 column 20"},
      {R"({"a":{"type":"str","value":"x","other":1}})", "unknown field `other`, expected `type` or `value` at line 1 column 32"},
      {R"({"a":["str"]})", "invalid length 1, expected struct TaggedArg with 2 elements at line 1 column 12"},
      {R"({"a":["str","x","y"]})", "trailing characters at line 1 column 17"},
      {R"({"a":"str"})", R"(invalid type: string "str", expected struct TaggedArg at line 1 column 6)"},
      {R"({"a":["str",1]})", "invalid type: integer `1`, expected a string at line 1 column 13"},
      {R"(["a"])", "invalid type: sequence, expected a map at line 1 column 1"},
  };
  for (const auto& [text, message] : cases) {
    const auto read = read_tagged_args(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().text(), message) << text;
  }
  // Mixes the array and object forms, and the second "a" replaces the first one completely.
  const auto repeated = read_tagged_args(R"({"a":["str","1"],"b":{"value":"v","type":"int"},"a":["str","2"]})");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(*repeated, (TaggedArgs{{"a", {"str", "2"}}, {"b", {"int", "v"}}}));
  std::string written;
  catalog_runtime::write_tagged_args_json(*repeated, written);
  // The writer uses the object form for both arguments, whichever form they were read from, with
  // the names in ascending order.
  EXPECT_EQ(written, R"({"a":{"type":"str","value":"2"},"b":{"type":"int","value":"v"}})");
  EXPECT_EQ(read_tagged_args(written), repeated);
}

}  // namespace
