/*
 * Exercises the layer that turns JSON text into typed values: records with named fields, maps,
 * enumerations, integers of a fixed range and lists of strings. A record is described by a table
 * of fields inside a shape. The record reader works through the object or array form, finds the
 * index of each field and calls back with it, and the callback must read just that value from the
 * same reader. Errors come back through the results and are compared as text, mostly with their
 * position.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/records.h"

namespace {

// A record of every kind of field the readers of the system have.
struct Sample {
  std::string kind;
  std::int32_t count = 0;
  // Stays empty both when the field is absent and when its value is null.
  std::optional<std::string> note;
  std::vector<std::string> tags;
  friend bool operator==(const Sample&, const Sample&) = default;
};

// The order matters twice: it is the position of each value in the array form, and the index
// handed to the callback in read_sample. "note" may be absent from an object but must have its
// place in an array, while "tags" may be left out of both.
constexpr json::Field kSampleFields[] = {
    {"kind"}, {"count"}, {"note", json::Presence::optional_in_object}, {"tags", json::Presence::optional}};
constexpr json::RecordShape kStrictSample{"Sample", kSampleFields};
constexpr json::RecordShape kLenientSample{"Sample", kSampleFields, json::UnknownFields::skip};

// Reads one whole document as a Sample, from either form, and refuses text after it. The shape is
// a parameter so that tests can change the treatment of unknown keys while the field indices stay
// the same.
json::Result<Sample> read_sample(std::string_view text, const json::RecordShape& shape = kStrictSample) {
  return json::read_document(text, [&](json::Reader& reader) -> json::Result<Sample> {
    Sample sample;
    auto read = json::read_record(reader, shape, [&](std::size_t field) -> json::Result<void> {
      // The case numbers are indices into kSampleFields, so a change of order there needs the same
      // change here. On entry the reader stands at the field's value, and the chosen branch has to
      // consume it.
      switch (field) {
        case 0:
          return json::store(reader.read_string(), sample.kind);
        case 1:
          return json::store(json::read_json_i32(reader), sample.count);
        case 2:
          // Peeking consumes nothing, so the null must still be read before returning; sample.note
          // keeps its empty state.
          if (reader.peek_kind() == json::Kind::null) return json::read_json_null(reader);
          return json::store(reader.read_string(), sample.note);
        default:
          return json::store(json::read_json_string_list(reader), sample.tags);
      }
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return sample;
  });
}

std::string error_of(const json::Result<Sample>& read) { return read ? std::string() : read.error().text(); }

TEST(Records, ReadBothFormsAlike) {
  const Sample full{"a", -3, "n", {"x", "", "x"}};
  EXPECT_EQ(read_sample(R"({"kind":"a","count":-3,"note":"n","tags":["x","","x"]})").value(), full);
  EXPECT_EQ(read_sample(R"({"tags":["x","","x"],"note":"n","count":-3,"kind":"a"})").value(), full);
  EXPECT_EQ(read_sample(R"(["a",-3,"n",["x","","x"]])").value(), full);
  // Optional fields left out of the object; the trailing optional one left off the array.
  EXPECT_EQ(read_sample(R"({"count":1,"kind":"b"})").value(), (Sample{"b", 1, std::nullopt, {}}));
  // Three elements suffice because only "tags" may be missing at the end; the null holds the place
  // of "note".
  EXPECT_EQ(read_sample(R"(["b",1,null])").value(), (Sample{"b", 1, std::nullopt, {}}));
}

struct ErrorCase {
  std::string text;
  std::string error;
};

TEST(Records, NameWhatIsWrongAndWhere) {
  // A missing field is reported at the closing brace, and the first in table order is named: {}
  // lacks both "kind" and "count" and names "kind" at column 2. A duplicate or unknown key is
  // reported at the key, a wrong type at the value. In the array form, too few elements give a
  // length error that speaks of 4 elements although 3 are enough, and a fifth element counts as
  // trailing characters.
  const std::vector<ErrorCase> cases = {
      {"{}", "missing field `kind` at line 1 column 2"},
      {R"({"kind":"a"})", "missing field `count` at line 1 column 12"},
      {R"({"count":1, "note":null})", "missing field `kind` at line 1 column 24"},
      {R"({"kind":"a","kind":"b"})", "duplicate field `kind` at line 1 column 13"},
      // The duplicate is refused before its value, however malformed, is read.
      {R"({"kind":"a","kind":})", "duplicate field `kind` at line 1 column 13"},
      {R"({"Kind":"a"})", "unknown field `Kind`, expected one of `kind`, `count`, `note`, `tags` at line 1 column 2"},
      {R"(["a"])", "invalid length 1, expected struct Sample with 4 elements at line 1 column 5"},
      {R"(["a",1])", "invalid length 2, expected struct Sample with 4 elements at line 1 column 7"},
      {R"(["a",1,null,[],5])", "trailing characters at line 1 column 16"},
      {R"(["a",1,null,[],])", "trailing comma at line 1 column 16"},
      {"5", "invalid type: integer `5`, expected struct Sample at line 1 column 1"},
      {"null", "invalid type: null, expected struct Sample at line 1 column 1"},
      {"\"Sample\"", "invalid type: string \"Sample\", expected struct Sample at line 1 column 1"},
      {R"({"kind":1})", "invalid type: integer `1`, expected a string at line 1 column 9"},
      {R"({"kind":"a","count":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 21"},
      {R"({"kind":"a","count":1950.0})", "invalid type: floating point `1950.0`, expected i32 at line 1 column 21"},
      {R"({"kind":"a","count":1,"tags":{}})", "invalid type: map, expected a sequence at line 1 column 30"},
      {R"({"kind":"a","count":1,"tags":null})", "invalid type: null, expected a sequence at line 1 column 30"},
      {R"({"kind":"a","count":1,"tags":[1]})", "invalid type: integer `1`, expected a string at line 1 column 31"},
      {R"({"kind":"a","count":1} x)", "trailing characters at line 1 column 24"},
      {R"(["a",1,null,[]] [)", "trailing characters at line 1 column 17"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(error_of(read_sample(text)), error) << text;
}

TEST(Records, LenientRecordsSkipUnknownMembers) {
  EXPECT_EQ(read_sample(R"({"extra":{"deep":[1,{"x":null}]},"kind":"a","count":2,"more":"z"})", kLenientSample).value(),
            (Sample{"a", 2, std::nullopt, {}}));
  // Skipping unknown keys does not relax the rule for known ones: the second "count", whose key
  // starts at column 23, is still refused.
  EXPECT_EQ(error_of(read_sample(R"({"kind":"a","count":2,"count":3})", kLenientSample)),
            "duplicate field `count` at line 1 column 23");
  // A skipped value must still be well formed; the bracket after the stray comma is at column 30.
  EXPECT_EQ(error_of(read_sample(R"({"kind":"a","count":2,"x":[1,]})", kLenientSample)),
            "trailing comma at line 1 column 30");
}

TEST(Records, ListTheFieldsAnUnknownKeyCouldHaveBeen) {
  const auto unknown_key_error = [](std::span<const json::Field> fields) {
    const json::RecordShape shape{"Shape", fields};
    json::Reader reader(R"({"code":1})");
    // The callback does nothing, since "code" matches no field in these tables and the key is
    // refused before a value is handed over.
    return json::read_record(reader, shape, [](std::size_t) -> json::Result<void> { return {}; }).error().message;
  };
  constexpr json::Field one[] = {{"width"}};
  constexpr json::Field two[] = {{"kind"}, {"length"}};
  EXPECT_EQ(unknown_key_error({}), "unknown field `code`, there are no fields");
  EXPECT_EQ(unknown_key_error(one), "unknown field `code`, expected `width`");
  // Two names are joined by "or"; with more, as for kSampleFields, the wording becomes "one of"
  // and a list with commas.
  EXPECT_EQ(unknown_key_error(two), "unknown field `code`, expected `kind` or `length`");
}

TEST(Records, ARecordWithoutFieldsIsAnEmptyObjectOrArray) {
  const json::RecordShape empty{"EmptyProfile", {}};
  const auto read = [&](std::string_view text) {
    json::Reader reader(text);
    auto result = json::read_record(reader, empty, [](std::size_t) -> json::Result<void> { return {}; });
    return result ? std::string() : result.error().text();
  };
  EXPECT_EQ(read("{}"), "");
  EXPECT_EQ(read(" [ ] "), "");
  // With no fields the array has no places, so its first element already counts as trailing.
  EXPECT_EQ(read("[1]"), "trailing characters at line 1 column 2");
  EXPECT_EQ(read("true"), "invalid type: boolean `true`, expected struct EmptyProfile at line 1 column 1");
  constexpr json::Field one[] = {{"unit"}};
  // A single field makes the noun singular, unlike the "4 elements" of Sample.
  EXPECT_EQ(json::length_expectation({"RelativeTimeProfile", one}), "struct RelativeTimeProfile with 1 element");
}

TEST(Records, MapsHandOverEveryMemberInOrder) {
  std::map<std::string, std::int32_t> map;
  std::vector<std::string> order;
  json::Reader reader(R"({"b":1,"a":2,"b":3})");
  // The callback gets the decoded key and must read the value from the same reader before it
  // returns.
  ASSERT_TRUE(json::read_map(reader, [&](std::string key) -> json::Result<void> {
    order.push_back(key);
    std::int32_t value = 0;
    auto read = json::store(json::read_json_i32(reader), value);
    // Repeated keys are not refused as they are in records. Here the later value replaces the
    // earlier one, so "b" ends as 3 while order keeps both.
    map.insert_or_assign(key, value);
    return read;
  }));
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b"}));
  EXPECT_EQ(map, (std::map<std::string, std::int32_t>{{"a", 2}, {"b", 3}}));
  json::Reader array("[]");
  EXPECT_EQ(json::read_map(array, [](std::string) -> json::Result<void> { return {}; }).error().text(),
            "invalid type: sequence, expected a map at line 1 column 1");
}

TEST(Records, EnumsAreAStringOrAOneMemberObjectOfNull) {
  constexpr std::string_view lengths[] = {"short", "medium", "long"};
  constexpr std::string_view kinds[] = {"and", "or"};
  constexpr std::string_view units[] = {"day"};
  const auto read = [](std::string_view text, std::span<const std::string_view> values) -> std::string {
    json::Reader reader(text);
    auto index = json::read_enum(reader, values);
    return index ? std::to_string(*index) : index.error().text();
  };
  EXPECT_EQ(read("\"long\"", lengths), "2");
  EXPECT_EQ(read(" { \"medium\" : null } ", lengths), "1");
  EXPECT_EQ(read("\"Short\"", lengths), "unknown variant `Short`, expected one of `short`, `medium`, `long` at line 1 column 1");
  EXPECT_EQ(read("\"xor\"", kinds), "unknown variant `xor`, expected `and` or `or` at line 1 column 1");
  EXPECT_EQ(read("{\"week\":null}", units), "unknown variant `week`, expected `day` at line 1 column 2");
  EXPECT_EQ(read("{\"short\":1}", lengths), "invalid type: integer `1`, expected null at line 1 column 10");
  // The object form takes a single member, and the error stands at the second key, column 15, just
  // past the comma.
  EXPECT_EQ(read("{\"short\":null,\"long\":null}", lengths), "expected `}` at line 1 column 15");
  EXPECT_EQ(read("{}", lengths), "expected a string naming a variant at line 1 column 2");
  // These other kinds of value share one message instead of the usual type error that names what
  // was found.
  for (const std::string text : {"1", "null", "true", "[\"short\"]"}) {
    EXPECT_EQ(read(text, lengths), "expected a string naming a variant at line 1 column 1") << text;
  }
}

struct IntegerCase {
  std::string text;
  std::string i32;
  std::string u32;
  std::string u64;
  std::string usize;
};

TEST(Records, IntegersKeepToTheirRange) {
  // Generic because the four readers return different integer types. It shows message, which
  // leaves out the position that text() adds.
  const auto show = [](auto read) -> std::string { return read ? std::to_string(*read) : read.error().message; };
  // Two errors are told apart. An integer that fits 64 bits but not the target, such as 2147483648
  // = 2^31 for i32, is an invalid value. 18446744073709551616 = 2^64 fits no 64-bit integer, is
  // taken as floating point and so becomes an invalid type, as does 1.0 despite its zero fraction.
  // The usize column expects a width of 64 bits.
  const std::vector<IntegerCase> cases = {
      {"0", "0", "0", "0", "0"},
      {"-0", "0", "0", "0", "0"},
      {"2147483647", "2147483647", "2147483647", "2147483647", "2147483647"},
      {"-2147483648", "-2147483648", "invalid value: integer `-2147483648`, expected u32",
       "invalid value: integer `-2147483648`, expected u64", "invalid value: integer `-2147483648`, expected usize"},
      {"2147483648", "invalid value: integer `2147483648`, expected i32", "2147483648", "2147483648", "2147483648"},
      {"-2147483649", "invalid value: integer `-2147483649`, expected i32",
       "invalid value: integer `-2147483649`, expected u32", "invalid value: integer `-2147483649`, expected u64",
       "invalid value: integer `-2147483649`, expected usize"},
      {"4294967296", "invalid value: integer `4294967296`, expected i32",
       "invalid value: integer `4294967296`, expected u32", "4294967296", "4294967296"},
      {"18446744073709551615", "invalid value: integer `18446744073709551615`, expected i32",
       "invalid value: integer `18446744073709551615`, expected u32", "18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "invalid type: floating point `1.8446744073709552e19`, expected i32",
       "invalid type: floating point `1.8446744073709552e19`, expected u32",
       "invalid type: floating point `1.8446744073709552e19`, expected u64",
       "invalid type: floating point `1.8446744073709552e19`, expected usize"},
      {"1.0", "invalid type: floating point `1.0`, expected i32", "invalid type: floating point `1.0`, expected u32",
       "invalid type: floating point `1.0`, expected u64", "invalid type: floating point `1.0`, expected usize"},
      {"\"1\"", "invalid type: string \"1\", expected i32", "invalid type: string \"1\", expected u32",
       "invalid type: string \"1\", expected u64", "invalid type: string \"1\", expected usize"},
  };
  for (const auto& c : cases) {
    // A read moves its reader on, so each integer type gets a fresh one over the same text.
    json::Reader a(c.text), b(c.text), d(c.text), e(c.text);
    EXPECT_EQ(show(json::read_json_i32(a)), c.i32) << c.text;
    EXPECT_EQ(show(json::read_json_u32(b)), c.u32) << c.text;
    EXPECT_EQ(show(json::read_json_u64(d)), c.u64) << c.text;
    EXPECT_EQ(show(json::read_json_usize(e)), c.usize) << c.text;
  }
}

TEST(Records, NullBooleansAndStringLists) {
  json::Reader null_reader(" null");
  EXPECT_TRUE(json::read_json_null(null_reader));
  json::Reader zero("0");
  EXPECT_EQ(json::read_json_null(zero).error().message, "invalid type: integer `0`, expected null");
  json::Reader boolean("[true,false,1]");
  // next_element has to come before each read: it steps to the first element here and over the
  // comma later on.
  ASSERT_TRUE(boolean.begin_array() && boolean.next_element());
  EXPECT_TRUE(json::read_json_bool(boolean).value());
  ASSERT_TRUE(boolean.next_element());
  EXPECT_FALSE(json::read_json_bool(boolean).value());
  ASSERT_TRUE(boolean.next_element());
  EXPECT_EQ(json::read_json_bool(boolean).error().message, "invalid type: integer `1`, expected a boolean");
  json::Reader list(R"(["en", "", "en"])");
  EXPECT_EQ(json::read_json_string_list(list).value(), (std::vector<std::string>{"en", "", "en"}));
  json::Reader empty("[]");
  EXPECT_TRUE(json::read_json_string_list(empty).value().empty());
  json::Reader object("{}");
  EXPECT_EQ(json::read_json_string_list(object).error().message, "invalid type: map, expected a sequence");
}

}  // namespace
