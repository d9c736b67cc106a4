/*
 * Tests the validation that follows reading: profile names, the range of two_digit_year_start, and
 * the revision computed for an accepted registry. Registries are written as JSON and read through
 * read_registry, then validated. A rejected registry must report one failure, chosen by a fixed
 * order and not by the order of the text. Accepted ones are compared by revision, which must
 * depend on content and not on spelling.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/records.h"
#include "format_registry/format_registry_json.h"
#include "format_registry/format_registry_validation.h"

namespace {

using format_registry::FormatRegistrySpec;

// A text that does not read records a failure and yields an empty registry, so the caller can go
// on. An empty registry passes validation, so a case that expects a rejection then fails as well
// and does not pass by accident.
FormatRegistrySpec read_registry(std::string_view text) {
  auto registry = json::read_document(text, [](json::Reader& reader) { return format_registry::read_format_registry(reader); });
  EXPECT_TRUE(registry) << text << ": " << registry.error().text();
  return registry ? std::move(*registry) : FormatRegistrySpec{};
}

TEST(FormatRegistryValidation, EmptyRegistryRevision) {
  auto validated = format_registry::validate_format_registry(FormatRegistrySpec{});
  ASSERT_TRUE(validated);
  // The revision is pinned as a literal, so a change in how it is computed shows up here. The
  // other tests only compare revisions with each other and would miss a change that affects them
  // all alike.
  EXPECT_EQ(validated->revision, "76fea0a6e5ec9b50e86e2442808194247ae49094aaefa7e3233336b1e69ee57b");
  EXPECT_EQ(validated->registry, FormatRegistrySpec{});
}

// Each registry and the code and message of its first failure.
TEST(FormatRegistryValidation, FirstFailureInFixedOrder) {
  // Several cases hold two faults to show which is reported. With list before number in the text,
  // the number name still comes first, and "B!" precedes "a!" because B is byte 66 and a is 97. A
  // bad unit name wins over a bad date year, although unit is the later kind. The years 0 and 9901
  // lie just outside the range. JSON escapes in names are decoded before the check, and the
  // message then escapes the name again in debug form.
  const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
      {R"({"unit":{"":{"width":"long"}}})", "I18N_FORMAT_PROFILE_NAME",
       "unit format profile name \"\" must use only ASCII letters, digits, '-' and '_'"},
      {R"({"relative_time":{"a.b":["day"]}})", "I18N_FORMAT_PROFILE_NAME",
       "relative_time format profile name \"a.b\" must use only ASCII letters, digits, '-' and '_'"},
      {R"({"currency":{"a b":{}}})", "I18N_FORMAT_PROFILE_NAME",
       "currency format profile name \"a b\" must use only ASCII letters, digits, '-' and '_'"},
      {R"({"currency":{"\u00e9":{}}})", "I18N_FORMAT_PROFILE_NAME",
       "currency format profile name \"\xC3\xA9\" must use only ASCII letters, digits, '-' and '_'"},
      {R"({"currency":{"a\"\t\u0000\u0001\u0301":{}}})", "I18N_FORMAT_PROFILE_NAME",
       "currency format profile name \"a\\\"\\t\\0\\u{1}\\u{301}\" must use only ASCII letters, digits, '-' and '_'"},
      // kinds in kind order, names in byte order
      {R"({"list":{"x!":["and","wide"]},"number":{"y!":{}}})", "I18N_FORMAT_PROFILE_NAME",
       "number format profile name \"y!\" must use only ASCII letters, digits, '-' and '_'"},
      {R"({"currency":{"a!":{},"B!":{}}})", "I18N_FORMAT_PROFILE_NAME",
       "currency format profile name \"B!\" must use only ASCII letters, digits, '-' and '_'"},
      // names before windows
      {R"({"date":{"d":{"length":"short","input":{"mode":"segments","two_digit_year_start":0}}},"unit":{"?":["long"]}})",
       "I18N_FORMAT_PROFILE_NAME", "unit format profile name \"?\" must use only ASCII letters, digits, '-' and '_'"},
      {R"({"date":{"d":{"length":"short","input":{"mode":"segments","two_digit_year_start":0}}}})",
       "I18N_FORMAT_PROFILE", "date format profile \"d\" has two_digit_year_start outside 1 through 9900"},
      {R"({"date":{"d":{"length":"short","input":{"mode":"segments","two_digit_year_start":-1}}}})",
       "I18N_FORMAT_PROFILE", "date format profile \"d\" has two_digit_year_start outside 1 through 9900"},
      {R"({"datetime":{"t":["short","none",["segments",9901]]}})", "I18N_FORMAT_PROFILE",
       "datetime format profile \"t\" has two_digit_year_start outside 1 through 9900"},
      // date before datetime
      {R"({"datetime":{"a":["short","none",["segments",9901]]},"date":{"z":["short",["segments",9901]]}})",
       "I18N_FORMAT_PROFILE", "date format profile \"z\" has two_digit_year_start outside 1 through 9900"},
  };
  for (const auto& [text, code, message] : cases) {
    auto validated = format_registry::validate_format_registry(read_registry(text));
    ASSERT_FALSE(validated) << text;
    EXPECT_EQ(validated.error().code, code) << text;
    EXPECT_EQ(validated.error().message, message) << text;
  }
}

TEST(FormatRegistryValidation, AcceptedRegistriesAndTheirRevisions) {
  // The name "A-b_9" uses each permitted sort of character, and the years 1 and 9900 show that
  // both ends of the range are included. A null or missing start year is accepted too.
  for (const char* text : {R"({"number":{"A-b_9":{}}})",
                           R"({"date":{"d":["short",["segments",1]],"e":["short",["segments",9900]]}})",
                           R"({"date":{"d":["short",["segments",null]]},"time":{"t":["long",["segments"]]}})"}) {
    EXPECT_TRUE(format_registry::validate_format_registry(read_registry(text))) << text;
  }
  // One registry in two spellings: the first leaves the notation out, the second is positional,
  // writes the default and repeats "l", where the later profile counts. Both hold the same
  // profiles, so their revisions must match.
  auto a = format_registry::validate_format_registry(read_registry(R"({"number":{"n":{}},"list":{"l":{"kind":"or","length":"wide"}}})"));
  auto b = format_registry::validate_format_registry(
      read_registry(R"([{"n":{"input":{"notation":"decimal"}}},{},{},{},{},{},{},{"l":["and","short"],"l":["or","wide"]}])"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->revision, b->revision);
  // Differs from the first registry only in the list length, short instead of wide, and that alone
  // must change the revision.
  auto c = format_registry::validate_format_registry(read_registry(R"({"number":{"n":{}},"list":{"l":["or","short"]}})"));
  ASSERT_TRUE(c);
  EXPECT_NE(a->revision, c->revision);
}

// Checks the names of one kind's map without building a registry; the kind word in the message is
// the first argument. An empty map passes, and a valid name beside the bad one does not hide it.
TEST(FormatRegistryValidation, ProfileNamesOfOneKind) {
  format_registry::ProfileMap<format_registry::UnitProfile> units;
  EXPECT_TRUE(format_registry::check_profile_names("unit", units));
  units.emplace("ok", format_registry::UnitProfile{});
  units.emplace("not ok", format_registry::UnitProfile{});
  auto checked = format_registry::check_profile_names("unit", units);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message, "unit format profile name \"not ok\" must use only ASCII letters, digits, '-' and '_'");
}

}  // namespace
