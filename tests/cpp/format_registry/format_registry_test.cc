/*
 * Tests reading a format registry from JSON and writing it back as one canonical text. The reader
 * accepts several spellings, with objects or positional arrays, and the tests fix which defaults,
 * nulls and repeats it takes and what its errors say. The writer tests go through canonical, which
 * reads a text and writes the result, so they depend on the reader as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/reader.h"
#include "json/records.h"
#include "format_registry/format_registry.h"
#include "format_registry/format_registry_json.h"

namespace {

using format_registry::FormatRegistrySpec;

// Runs the registry reader as the body of a whole JSON document. Failures come back in the Result,
// with the message and line that the error test inspects.
json::Result<FormatRegistrySpec> read(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) { return format_registry::read_format_registry(reader); });
}

std::string canonical(const FormatRegistrySpec& registry) {
  std::string out;
  format_registry::write_format_registry_json(registry, out);
  return out;
}

std::string canonical(std::string_view text) {
  auto registry = read(text);
  // Streamed values are evaluated only when the expectation fails, so error() is not called on a
  // good result. EXPECT_TRUE does not end the function, so the return below must handle a failed
  // read itself.
  EXPECT_TRUE(registry) << text << ": " << registry.error().text();
  return registry ? canonical(*registry) : std::string();
}

// The written form names all nine kinds, even empty ones, in the same order that the positional
// array form uses.
constexpr std::string_view kEmptyText =
    R"({"number":{},"percent":{},"currency":{},"date":{},"time":{},"datetime":{},"relative_time":{},"list":{},"unit":{}})";

TEST(FormatRegistryReader, EmptyForms) {
  // The registry may be an object or an array, and an array may stop early: two elements set
  // number and percent and leave the other kinds empty.
  for (const char* text : {"{}", "[]", " [ {} , {} ] ", R"({"unit":{}})"}) {
    auto registry = read(text);
    ASSERT_TRUE(registry) << text;
    EXPECT_EQ(*registry, FormatRegistrySpec{}) << text;
  }
  EXPECT_EQ(canonical(FormatRegistrySpec{}), kEmptyText);
  EXPECT_EQ(kEmptyText.size(), 113u);
}

TEST(FormatRegistryReader, DefaultsAreStored) {
  // Five ways to leave the notation at its default: no input, an empty input, the default spelled
  // out, an empty positional profile, and a positional profile with an empty positional input.
  auto registry = read(R"({"number":{"a":{},"b":{"input":{}},"c":{"input":{"notation":"decimal"}},"d":[],"e":[[]]}})");
  ASSERT_TRUE(registry) << registry.error().text();
  ASSERT_EQ(registry->number.size(), 5u);
  for (const auto& [name, profile] : registry->number) {
    EXPECT_EQ(profile.input.notation, format_registry::NumberNotation::decimal) << name;
  }
  // An explicit null, a missing field and a short positional array all mean that the profile has
  // no input, and they must compare equal.
  auto date = read(R"({"date":{"a":{"length":"short","input":null},"b":{"length":"short"},"c":["short"]}})");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->date.at("a"), date->date.at("b"));
  EXPECT_EQ(date->date.at("a"), date->date.at("c"));
  EXPECT_FALSE(date->date.at("a").input);
}

// Each bad registry and a piece its error must name.
TEST(FormatRegistryReader, ErrorsNameWhatIsWrong) {
  // The registry and its profiles may be arrays, but a kind must be a map, so "number":[] fails.
  // Ten elements fail because there are nine kinds. Number ranges and types are strict: 2147483648
  // is one above the largest i32, and 1950.0 is refused although it is a whole number. Currency
  // profiles have no fields, so both an object with a field and a non-empty array are errors.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"null", "invalid type: null, expected struct FormatRegistrySpec"},
      {"3", "expected struct FormatRegistrySpec"},
      {R"({"Number":{}})",
       "unknown field `Number`, expected one of `number`, `percent`, `currency`, `date`, `time`, `datetime`, "
       "`relative_time`, `list`, `unit`"},
      {R"({"number":null})", "expected a map"},
      {R"({"number":[]})", "expected a map"},
      {R"({"number":{},"number":{}})", "duplicate field `number`"},
      {"[{},{},{},{},{},{},{},{},{},{}]", "trailing characters"},
      {R"({"number":{"n":{"input":null}}})", "expected struct NumberInputProfile"},
      {R"({"number":{"n":{"input":{"notation":"scientific"}}}})",
       "unknown variant `scientific`, expected `decimal` or `decimal_or_scientific`"},
      {R"({"percent":{"p":{}}})", "missing field `input`"},
      {R"({"percent":{"p":[]}})", "invalid length 0, expected struct PercentProfile with 1 element"},
      {R"({"percent":{"p":{"input":{"affix":null}}}})", "expected"},
      {R"({"currency":{"eur":{"code":"EUR"}}})", "unknown field `code`, there are no fields"},
      {R"({"currency":{"eur":["EUR"]}})", "trailing characters"},
      {R"({"currency":{"eur":null}})", "expected struct EmptyProfile"},
      {R"({"date":{"d":{"input":{"mode":"segments"}}}})", "missing field `length`"},
      {R"({"date":{"d":{"length":"short","length":"long"}}})", "duplicate field `length`"},
      {R"({"date":{"d":{"length":"short","input":{"mode":"segments","two_digit_year_start":1950.0}}}})",
       "invalid type: floating point `1950.0`, expected i32"},
      {R"({"date":{"d":{"length":"short","input":{"mode":"segments","two_digit_year_start":2147483648}}}})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"date":{"d":{"length":"short","input":["segments",1,2]}}})", "trailing characters"},
      {R"({"date":{"d":{"length":"short","input":[]}}})",
       "invalid length 0, expected struct DateInputProfile with 2 elements"},
      {R"({"time":{"t":{"length":"short","input":{"mode":"segments","two_digit_year_start":1950}}}})",
       "unknown field `two_digit_year_start`, expected `mode`"},
      {R"({"datetime":{"t":["short"]}})", "invalid length 1, expected struct DateTimeProfile with 3 elements"},
      {R"({"datetime":{"t":{"length":"short","time_zone_name":"full"}}})",
       "unknown variant `full`, expected one of `none`, `short`, `long`"},
      {R"({"relative_time":{"r":{"unit":"week"}}})", "unknown variant `week`, expected `day`"},
      {R"({"list":{"l":["or"]}})", "invalid length 1, expected struct ListProfile with 2 elements"},
      {R"({"list":{"l":["or","narrow",1]}})", "trailing characters"},
      {R"({"unit":{"u":{"width":"Short"}}})", "unknown variant `Short`, expected one of `long`, `short`, `narrow`"},
      {R"({"unit":{"u":{"width":{"short":1}}}})", "expected"},
      {R"({"unit":{"u":{"width":{"short":null,"long":null}}}})", ""},
      {R"({"unit":{"u":{"width":3}}})", ""},
  };
  for (const auto& [text, expected] : cases) {
    auto registry = read(text);
    ASSERT_FALSE(registry) << text;
    // The piece is searched for anywhere in the message, so a short one such as "expected" fixes
    // only part of the wording.
    EXPECT_NE(registry.error().message.find(expected), std::string::npos)
        << text << "\n  got: " << registry.error().text();
    EXPECT_GT(registry.error().line, 0u) << text;
  }
}

// Null stands for "none" only in optional places: the input of date, time and datetime profiles,
// and the start year. A length or mode must have a value. The input of a number profile may be
// left out to get its default, but an explicit null there is an error.
TEST(FormatRegistryReader, NullOnlyWhereAllowed) {
  EXPECT_TRUE(read(R"({"date":{"d":{"length":"long","input":{"mode":"segments","two_digit_year_start":null}}}})"));
  EXPECT_TRUE(read(R"({"datetime":{"d":{"length":"long","time_zone_name":"none","input":null}}})"));
  EXPECT_TRUE(read(R"({"time":{"t":["long",null]}})"));
  EXPECT_FALSE(read(R"({"date":{"d":{"length":null}}})"));
  EXPECT_FALSE(read(R"({"time":{"t":{"length":"long","input":{"mode":null}}}})"));
  EXPECT_FALSE(read(R"({"number":{"n":[null]}})"));
}

// A profile name repeated within a kind is not an error and the last one wins, unlike a repeated
// kind or field, which the reader refuses. The name "u" also lives in three kinds at once without
// clashing.
TEST(FormatRegistryReader, RepeatedNamesKeepTheLaterProfileAndKindsAreIndependent) {
  auto registry = read(R"({"unit":{"u":{"width":"long"},"u":{"width":"narrow"}},"number":{"u":{}},)"
                       R"("percent":{"u":{"input":{"affix":"omit"}}}})");
  ASSERT_TRUE(registry);
  ASSERT_EQ(registry->unit.size(), 1u);
  EXPECT_EQ(registry->unit.at("u").width, format_registry::UnitWidth::narrow);
  EXPECT_EQ(registry->percent.at("u").input.affix, format_registry::PercentAffix::omit);
  EXPECT_EQ(registry->number.size(), 1u);
}

TEST(FormatRegistryWriter, CanonicalTextOfEveryKind) {
  // The input lists the kinds in reverse and mixes objects, arrays and the {"day":null} form of a
  // variant, so the expected text shows what the writer normalizes.
  const std::string text = canonical(
      R"({"unit":{"u":{"width":"narrow"}},"list":{"l":["or","short"]},"relative_time":{"r":{"unit":{"day":null}}},)"
      R"("datetime":{"dt":{"length":"long","time_zone_name":"short"}},"time":{"t":{"length":"long"},)"
      R"("s":{"length":"medium","input":{"mode":"segments"}}},"date":{"d":{"length":"short","input":{"mode":)"
      R"("segments","two_digit_year_start":1950}},"n":{"length":"short","input":["strict_text"]}},)"
      R"("currency":{"eur":[]},"percent":{"p":[["omit"]]},"number":{"b":{},"a":{"input":{"notation":)"
      R"("decimal_or_scientific"}}}})");
  // Kinds come in fixed order and names are sorted, so "b","a" becomes "a","b". Defaults are
  // written out: the empty number profile "b" gains its decimal notation, and ["strict_text"]
  // gains a null start year.
  EXPECT_EQ(text,
            R"({"number":{"a":{"input":{"notation":"decimal_or_scientific"}},"b":{"input":{"notation":"decimal"}}},)"
            R"("percent":{"p":{"input":{"affix":"omit"}}},"currency":{"eur":{}},)"
            R"("date":{"d":{"length":"short","input":{"mode":"segments","two_digit_year_start":1950}},)"
            R"("n":{"length":"short","input":{"mode":"strict_text","two_digit_year_start":null}}},)"
            R"("time":{"s":{"length":"medium","input":{"mode":"segments"}},"t":{"length":"long","input":null}},)"
            R"("datetime":{"dt":{"length":"long","time_zone_name":"short","input":null}},)"
            R"("relative_time":{"r":{"unit":"day"}},"list":{"l":{"kind":"or","length":"short"}},)"
            R"("unit":{"u":{"width":"narrow"}}})");
  EXPECT_EQ(canonical(text), text);  // a fixed point
}

TEST(FormatRegistryWriter, SpellingsOfOneRegistryGiveOneText) {
  // The same registry in five spellings: plain, with keys reordered, with spaces and positional
  // profiles, as an array where index 3 is date and index 7 is list, and with repeated names whose
  // later profile counts.
  const std::vector<std::string_view> spellings = {
      R"({"list":{"l":{"kind":"and","length":"wide"}},"date":{"d":{"length":"long","input":null}}})",
      R"({"date":{"d":{"input":null,"length":"long"}},"list":{"l":{"length":"wide","kind":"and"}}})",
      R"( { "date" : { "d" : [ "long" ] } , "list" : { "l" : [ { "and" : null } , "wide" ] } } )",
      R"([{},{},{},{"d":{"length":{"long":null}}},{},{},{},{"l":["and","wide"]}])",
      R"({"date":{"d":{"length":"short"},"d":{"length":"long"}},"list":{"l":["or","wide"],"l":["and","wide"]}})",
  };
  const std::string first = canonical(spellings[0]);
  for (auto text : spellings) EXPECT_EQ(canonical(text), first) << text;
}

TEST(FormatRegistryWriter, NamesAreWrittenWithJsonEscapes) {
  FormatRegistrySpec registry;
  // The length 8 counts bytes: a, quote, backslash, tab, 0x01, slash and the two bytes of one
  // UTF-8 letter. Quote, backslash and control characters must be escaped, while the slash and the
  // letter stay as they are.
  registry.currency.emplace(std::string("a\"\\\t\x01/\xC3\xA9", 8), format_registry::EmptyProfile{});
  const std::string text = canonical(registry);
  // The expected text leaves the raw string for the letter, because hex escapes have no effect
  // inside one.
  EXPECT_NE(text.find(R"("currency":{"a\"\\\t\u0001/)"
                      "\xC3\xA9"
                      R"(":{}})"),
            std::string::npos)
      << text;
}

TEST(FormatRegistryReader, HostileInputsFailCleanly) {
  const std::string full =
      R"({"number":{"n":{"input":{"notation":"decimal"}}},"date":{"d":["short",["segments",1950]]},)"
      R"("datetime":{"t":{"length":"long","time_zone_name":"short","input":null}},"list":{"l":["or","wide"]}})";
  // The full text must read first; otherwise the failures below would not show that truncation
  // caused them.
  ASSERT_TRUE(read(full));
  // The closing brace is the last character, so no shorter prefix is a complete document and each
  // must fail, wherever it is cut.
  for (std::size_t length = 0; length < full.size(); ++length) {
    EXPECT_FALSE(read(full.substr(0, length))) << length;
  }
  // With 100000 open brackets, a reader that recursed once per bracket could run out of stack; the
  // test needs an ordinary error to come back.
  const std::string deep = R"({"date":{"d":{"length":"short","input":)" + std::string(100000, '[');
  EXPECT_FALSE(read(deep));
  std::string many = R"({"unit":{)";
  // Each generated entry ends in a comma, so the "last" entry is needed to close the object
  // properly. The names are distinct, which gives 20000 + 1 profiles.
  for (int i = 0; i < 20000; ++i) many += "\"u" + std::to_string(i) + "\":[\"long\"],";
  many += R"("last":["short"]}})";
  auto registry = read(many);
  ASSERT_TRUE(registry);
  EXPECT_EQ(registry->unit.size(), 20001u);
}

// Steps through an array of registries by hand, after entering it with begin_array. The outer
// result tells whether reading worked and the inner value whether there was an element, so the end
// of the array is a success holding a false value. The two elements use the object and the array
// form.
TEST(FormatRegistryReader, ArrayElementStep) {
  json::Reader reader(R"([{"unit":{}},[]])");
  ASSERT_TRUE(reader.peek_kind());
  ASSERT_TRUE(reader.begin_array());
  auto first = format_registry::next_format_registry_element(reader);
  ASSERT_TRUE(first && *first);
  auto second = format_registry::next_format_registry_element(reader);
  ASSERT_TRUE(second && *second);
  auto end = format_registry::next_format_registry_element(reader);
  ASSERT_TRUE(end);
  EXPECT_FALSE(*end);
}

}  // namespace
