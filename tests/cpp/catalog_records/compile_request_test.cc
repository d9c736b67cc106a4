/*
 * Checks how read_compile_request turns JSON text into a CompileRequest, in object and in array
 * form, and which error text it gives for input it refuses. The accepting tests compare decoded
 * fields, including the defaults of omitted ones; the refusals are a table of input and full error
 * text run through one parameterized test. Many texts grow from one minimal request, with
 * request_with adding top-level members and catalog_with adding members to a catalog, so the
 * expected columns depend on the exact length of those strings.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalog_records/compile_request.h"
#include "format_registry/format_registry.h"

namespace {

using catalog_records::CompileRequest;
using catalog_records::MissingParamPolicy;
using catalog_records::read_compile_request;

// Leaves `missing_param_type` out, so a test that reads this catalog sees the default policy. In
// the raw string `\n` is a JSON escape of two characters, which the reader turns into one newline.
constexpr std::string_view kCatalog =
    R"({"path":"app.ftl","package":"app","layer":"base","precedence":-3,"locale":"en","source":"a = b\n"})";

// The members go in just before the closing brace and must bring their own leading comma. The
// fixed part is 71 characters long, so that comma stands in column 72 and the first added key in
// column 73, where a second `catalogs` is reported.
std::string request_with(std::string_view members) {
  return R"({"schema_version":1,"active_locales":["en"],"packages":[],"catalogs":[])" + std::string(members) + "}";
}

TEST(CompileRequest, DefaultsOfOmittedFields) {
  auto request = read_compile_request(request_with(""));
  ASSERT_TRUE(request) << request.error().text();
  EXPECT_EQ(request->schema_version, 1u);
  EXPECT_EQ(request->active_locales, std::vector<std::string>{"en"});
  EXPECT_TRUE(request->fallbacks.empty());
  EXPECT_TRUE(request->link_units.empty());
  EXPECT_EQ(request->formats, format_registry::FormatRegistrySpec{});
}

TEST(CompileRequest, EveryRecordInObjectForm) {
  // The members stand in a different order from the array form, and two integers sit at the top of
  // their ranges, 2147483647 for i32 and 4294967295 for u32. The second catalog and the second
  // package are arrays inside an object request, so the two forms may be mixed record by record.
  auto request = read_compile_request(
      R"({"formats":{"list":{"l":{"kind":"or","length":"wide"}}},"link_units":[{"artifact_json":"{}","layer":"l","precedence":2147483647}],)"
      R"("catalogs":[)" + std::string(kCatalog) + R"(,["b.ftl","app","top",0,"fr","",{"error":null}]],)"
      R"("packages":[{"name":"app","source_locale":"en"},["lib","fr",["x","x",""]]],)"
      R"("fallbacks":{"fr":["en"],"de":["fr"],"fr":["de","en"]},"active_locales":["en","en",""],"schema_version":4294967295})");
  ASSERT_TRUE(request) << request.error().text();
  EXPECT_EQ(request->schema_version, 4294967295u);
  EXPECT_EQ(request->active_locales, (std::vector<std::string>{"en", "en", ""}));
  // A locale key given twice in `fallbacks` is no error: the later `fr` list replaces the earlier
  // one. A repeated struct field such as `catalogs` is refused instead.
  const std::map<std::string, std::vector<std::string>> fallbacks{{"de", {"fr"}}, {"fr", {"de", "en"}}};
  EXPECT_EQ(request->fallbacks, fallbacks);
  ASSERT_EQ(request->packages.size(), 2u);
  EXPECT_TRUE(request->packages[0].exports.empty());
  EXPECT_EQ(request->packages[1].exports, (std::vector<std::string>{"x", "x", ""}));
  ASSERT_EQ(request->catalogs.size(), 2u);
  EXPECT_EQ(request->catalogs[0].precedence, -3);
  EXPECT_EQ(request->catalogs[0].source, "a = b\n");
  EXPECT_EQ(request->catalogs[0].missing_param_type, MissingParamPolicy::warning);
  EXPECT_EQ(request->catalogs[1].missing_param_type, MissingParamPolicy::error);
  ASSERT_EQ(request->link_units.size(), 1u);
  EXPECT_EQ(request->link_units[0].precedence, 2147483647);
  EXPECT_EQ(request->formats.list.size(), 1u);
}

TEST(CompileRequest, ArrayForm) {
  // Elements are matched by position: schema_version, active_locales, fallbacks, packages,
  // catalogs, link_units, formats. The last two may be left off the end, so five elements are
  // enough, while the refusal table shows that two are not and that an eighth is trailing.
  auto request = read_compile_request(R"([1,["en"],{},[],[]])");
  ASSERT_TRUE(request) << request.error().text();
  EXPECT_EQ(request->active_locales.size(), 1u);
  EXPECT_TRUE(request->catalogs.empty());
  auto with_formats = read_compile_request(R"([1,["en"],{},[],[],[],{"unit":{"u":{"width":"long"}}}])");
  ASSERT_TRUE(with_formats) << with_formats.error().text();
  EXPECT_EQ(with_formats->formats.unit.size(), 1u);
  // An empty array stands for a formats record with nothing set, and whitespace around the
  // document is ignored.
  auto with_empty_formats = read_compile_request(" [1,[\"en\"],{},[],[],[],[]] \n");
  ASSERT_TRUE(with_empty_formats) << with_empty_formats.error().text();
}

TEST(CompileRequest, MissingParamPolicyForms) {
  for (auto [text, policy] : {std::pair{R"("ignore")", MissingParamPolicy::ignore},
                              std::pair{R"({"warning":null})", MissingParamPolicy::warning},
                              std::pair{R"("error")", MissingParamPolicy::error}}) {
    // The 13 characters replaced are `"catalogs":[]`, brackets included. The new catalog is in
    // array form, where the policy is the seventh and last element.
    auto request = read_compile_request(request_with("").replace(
        request_with("").find(R"("catalogs":[])"), 13,
        R"("catalogs":[["p","a","l",0,"en","",)" + std::string(text) + "]]"));
    ASSERT_TRUE(request) << text << ": " << request.error().text();
    EXPECT_EQ(request->catalogs[0].missing_param_type, policy) << text;
  }
}

struct Refusal {
  std::string text;
  std::string error;
};

class CompileRequestRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(CompileRequestRefusal, NamesTheFaultAndWhere) {
  auto request = read_compile_request(GetParam().text);
  ASSERT_FALSE(request) << GetParam().text;
  EXPECT_EQ(request.error().text(), GetParam().error) << GetParam().text;
}

// Puts the member before the closing brace of kCatalog, so it needs a leading comma too. The
// catalog starts in column 71 and its brace is 97 characters further on, which puts the comma in
// column 168 and the added key in column 169.
std::string catalog_with(std::string_view member) {
  std::string catalog(kCatalog);
  catalog.insert(catalog.size() - 1, member);
  return request_with("").replace(request_with("").find(R"("catalogs":[])"), 13,
                                  R"("catalogs":[)" + catalog + "]");
}

// The column tells where the fault was found: the closing brace for a missing field (column 2 of
// `{}`), the key for an unknown or duplicate one, the start of the value for a wrong type. Two
// inputs are cut off after the empty name, so they pass only if a name is checked as soon as it is
// read. In the 200 nested arrays the second bracket already stands where a u32 is expected, so the
// type error comes first.
INSTANTIATE_TEST_SUITE_P(
    Table, CompileRequestRefusal,
    testing::Values(
        Refusal{"{}", "missing field `schema_version` at line 1 column 2"},
        Refusal{R"({"schema_version":1,"active_locales":[],"packages":[]})",
                "missing field `catalogs` at line 1 column 54"},
        Refusal{request_with(R"(,"link_units":null)"),
                "invalid type: null, expected a sequence at line 1 column 86"},
        Refusal{request_with(R"(,"formats":null)"),
                "invalid type: null, expected struct FormatRegistrySpec at line 1 column 83"},
        Refusal{request_with(R"(,"fallbacks":null)"), "invalid type: null, expected a map at line 1 column 85"},
        Refusal{request_with(R"(,"fallbacks":{"en":null})"),
                "invalid type: null, expected a sequence at line 1 column 91"},
        Refusal{request_with(R"(,"catalog":[])"),
                "unknown field `catalog`, expected one of `schema_version`, `active_locales`, `fallbacks`, "
                "`packages`, `catalogs`, `link_units`, `formats` at line 1 column 73"},
        Refusal{request_with(R"(,"catalogs":[])"), "duplicate field `catalogs` at line 1 column 73"},
        Refusal{catalog_with(R"(,"catalog":1)"),
                "unknown field `catalog`, expected one of `path`, `package`, `layer`, `precedence`, `locale`, "
                "`source`, `missing_param_type` at line 1 column 169"},
        Refusal{catalog_with(R"(,"missing_param_type":"Warning")"),
                "unknown variant `Warning`, expected one of `ignore`, `warning`, `error` at line 1 column 190"},
        Refusal{catalog_with(R"(,"missing_param_type":null)"), "expected a string naming a variant at line 1 column 190"},
        Refusal{catalog_with(R"(,"missing_param_type":{"error":1})"), "invalid type: integer `1`, expected null at line 1 column 199"},
        Refusal{catalog_with(R"(,"missing_param_type":{"error":null,"ignore":null})"), "expected `}` at line 1 column 204"},
        Refusal{R"({"schema_version":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 19"},
        Refusal{R"({"schema_version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 19"},
        Refusal{R"({"schema_version":4294967296})",
                "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
        Refusal{R"({"schema_version":null})", "invalid type: null, expected u32 at line 1 column 19"},
        Refusal{R"([1,["en"],{},[],[{"path":"p","package":"a","layer":"l","precedence":2147483648}]])",
                "invalid value: integer `2147483648`, expected i32 at line 1 column 69"},
        Refusal{R"([1,["en"]])", "invalid length 2, expected struct CompileRequest with 7 elements at line 1 column 10"},
        Refusal{R"([1,["en"],[],[]])", "invalid type: sequence, expected a map at line 1 column 11"},
        Refusal{R"([1,["en"],{},[],[],[],{},1])", "trailing characters at line 1 column 26"},
        Refusal{request_with("") + " x", "trailing characters at line 1 column 74"},
        Refusal{R"("request")", "invalid type: string \"request\", expected struct CompileRequest at line 1 column 1"},
        Refusal{R"({"schema_version":1,"active_locales":"en"})",
                "invalid type: string \"en\", expected a sequence at line 1 column 38"},
        Refusal{R"({"schema_version":1,"active_locales":[1]})",
                "invalid type: integer `1`, expected a string at line 1 column 39"},
        Refusal{std::string(200, '[') + std::string(200, ']'), "invalid type: sequence, expected u32 at line 1 column 2"},
        // Names a compiled output's ownership is made of; the array form names the field too.
        Refusal{catalog_with("").replace(catalog_with("").find(R"("app.ftl")"), 9, R"("")"),
                "invalid value: string \"\", expected a non-empty `path` at line 1 column 79"},
        Refusal{R"([1,["en"],{},[],[["p","",)", "invalid value: string \"\", expected a non-empty `package` at line 1 column 23"},
        Refusal{R"([1,["en"],{},[],[["p","a",  "",)", "invalid value: string \"\", expected a non-empty `layer` at line 1 column 29"},
        Refusal{R"([1,["en"],{},[{"name":"","source_locale":"en"}],[]])",
                "invalid value: string \"\", expected a non-empty `name` at line 1 column 23"},
        Refusal{request_with(R"(,"link_units":[{"artifact_json":"{}","layer":"","precedence":0}])"),
                "invalid value: string \"\", expected a non-empty `layer` at line 1 column 117"}));

}  // namespace
