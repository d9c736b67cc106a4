/*
 * Runs each text through two readers, ArgumentViews and read_tagged_args, and requires them to
 * agree on acceptance, on the error and on the resulting map. The expectations come from
 * read_tagged_args itself, so no message or value is spelled out here, and an error shared by both
 * readers would pass. One test lists small accepted and refused texts; the other generates texts
 * whose argument count or decoded length straddles the two size constants of ArgumentViews.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "catalog_runtime/argument_views.h"
#include "catalog_runtime/message_resolution.h"

namespace {

using catalog_runtime::ArgumentViews;
using catalog_runtime::read_tagged_args;
using catalog_runtime::TaggedArg;
using catalog_runtime::TaggedArgs;

// The views read back as the map that read_tagged_args reads; a refusal is the same error.
void expect_same_as_reader(const std::string& text) {
  ArgumentViews views;
  const auto read = views.read(text);
  const auto expected = read_tagged_args(text);
  ASSERT_EQ(read.has_value(), expected.has_value()) << text;
  if (!expected) {
    EXPECT_EQ(read.error(), expected.error()) << text;
    return;
  }
  TaggedArgs got;
  std::string previous;
  for (const auto& argument : views.arguments()) {
    // The first argument is exempt because its name may be the empty string, which is not greater
    // than the initial empty previous. The check also exposes repeats: emplace keeps the first
    // entry and would hide them.
    EXPECT_TRUE(got.empty() || previous < argument.name) << text;  // ascending, each name once
    previous = argument.name;
    got.emplace(std::string(argument.name), TaggedArg{std::string(argument.type), std::string(argument.value)});
  }
  EXPECT_EQ(got, *expected) << text;
}

std::string arguments_json(std::size_t count, std::string_view last_tail = "") {
  std::string text = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) text += ',';
    text += fmt::format(R"("a{}":["str","value {}"])", i, i);
  }
  // The tail goes in verbatim before the closing brace, so it brings its own leading comma and may
  // leave the object malformed.
  text += last_tail;
  text += '}';
  return text;
}

TEST(ArgumentViews, ReadsAndRefusesAsTheReader) {
  const std::vector<std::string> texts = {
      "{}", " \t\r\n{ } \n", R"({"name":["str","Ada"]})", R"( { "name" : [ "str" , "Ada" ] } )",
      R"({"a":{"value":"v","type":"int"},"b":{"type":"str","value":""}})",
      R"({"b":["str","1"],"a":["str","2"],"b":["int","3"]})",  // a repeated name keeps its last value
      R"({"":["",""]})", "{\"n\":[\"str\",\"Jos\xc3\xa9 \xf0\x9f\x98\x80\"]}",
      R"({"n":["str","Jos\u00e9 \"q\" \\ \/ \ud83d\ude00"]})", R"({"n\u0041":["str","x"]})",
      // refusals
      "", "   ", "[]", "null", R"({"a":{"type":"str"}})", R"({"a":{"value":"x"}})",
      R"({"a":{"type":"str","type":"str"}})", R"({"a":{"type":"str","value":"x","other":1}})",
      R"({"a":["str"]})", R"({"a":["str","x","y"]})", R"({"a":"str"})", R"({"a":["str",1]})",
      R"({"a":["str","x"],})", R"({"a":["str","x"]} x)", R"({"a":["str","x"])", R"({"a":["str","x)",
      "{\"a\":[\"str\",\"tab\there\"]}", "{\"a\":[\"str\",\"\xff\"]}", R"({"a":["str","\x"]})",
      R"({"a":["str","\u12"]})", R"({"a":["str","x"]}{})", R"({"a" ["str","x"]})", R"({"a":{}})",
  };
  for (const std::string& text : texts) expect_same_as_reader(text);
}

// The fixed buffers hold a few arguments and a little escaped text; texts on either side of
// those sizes are read, and refused, exactly as the reader reads and refuses them.
TEST(ArgumentViews, TextsAroundTheFixedBuffersReadAsTheReader) {
  for (std::size_t count = ArgumentViews::kInPlaceArguments - 1; count <= ArgumentViews::kInPlaceArguments + 1;
       ++count) {
    expect_same_as_reader(arguments_json(count));
    expect_same_as_reader(arguments_json(count, R"(,"bad":["str"])"));
    expect_same_as_reader(arguments_json(count, R"(,"bad":["str","x"],)"));
    // Names a0 a second time: the text has count + 1 members but only count distinct names.
    expect_same_as_reader(arguments_json(count, R"(,"a0":["str","again"])"));
  }
  for (std::size_t decoded = ArgumentViews::kDecodedBytes - 2; decoded <= ArgumentViews::kDecodedBytes + 2;
       ++decoded) {
    std::string escaped;
    // Both escapes decode to one byte, so the value decodes to exactly decoded bytes: three rounds
    // give A"A, three bytes written as fourteen.
    for (std::size_t i = 0; i < decoded; ++i) escaped += i % 2 ? R"(\")" : R"(\u0041)";
    expect_same_as_reader(fmt::format(R"({{"a":["str","{}"]}})", escaped));
    // The next three texts are refused only after the long escaped value has been passed.
    expect_same_as_reader(fmt::format(R"({{"a":["str","{}"],"b":["str",1]}})", escaped));
    expect_same_as_reader(fmt::format(R"({{"a":["str","{}"],"b":{{"type":"str"}}}})", escaped));
    expect_same_as_reader(fmt::format(R"({{"a":["str","{}\q"]}})", escaped));
    // The name is escaped too and decodes to two bytes, so name and value together come to decoded
    // + 2.
    expect_same_as_reader(fmt::format(R"({{"a\n":["str","{}"],"b":["str","x"]}})", escaped));
  }
}

}  // namespace
