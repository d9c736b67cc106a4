/*
 * Checks the parsing of an authored catalog and the placing of diagnostics on it. A table pairs
 * sources with the full JSON of the one failure expected, which also fixes the order of the
 * checks. Further tests compare syntax errors with the parser's own, run deep nesting on a small
 * stack, and read the entries and digest of a good parse. The last ones take
 * diagnostic_at_message, which uses the parsed definition if there is one and otherwise scans the
 * lines of the text.
 */
#include <optional>
#include <string>
#include <string_view>

#include "catalog_fixture.h"
#include "fluent/parser.h"
#include "i18n_common/sha256.h"
#include "stack_guard/stack_guard.h"
#include "stack_guard/thread_with_stack.h"

namespace {

using catalog_fixture::diagnostic_or;
using catalog_fixture::parse_ok;

struct ParseCase {
  std::string_view source;
  // An owned string, because json() returns temporaries that a view would outlive.
  std::string diagnostic;  // its JSON, or "ok"
};

class AuthoredCatalogChecks : public testing::TestWithParam<ParseCase> {};

TEST_P(AuthoredCatalogChecks, GiveTheFirstFailure) {
  const ParseCase& row = GetParam();
  EXPECT_EQ(diagnostic_or(catalog_source::parse_authored_catalog(catalog_fixture::kPath, row.source)), row.diagnostic);
}

// Start of the JSON for a character found raw in the source. Its rows span that character alone
// and have a null message_id, since the scan runs before there are entries.
constexpr std::string_view kSourceBidi =
    R"({"code":"I18N_BIDI_CONTROL_CATALOG","message":"authored catalog contains a prohibited bidi-control character",)";
// Start of the JSON for an escape that decodes to such a character. Its rows span the whole
// literal with its quotes and name the entry, a term with its "-".
constexpr std::string_view kLiteralBidi =
    R"({"code":"I18N_BIDI_CONTROL_CATALOG","message":"decoded Fluent string contains a prohibited bidi-control character",)";

std::string json(std::string_view head, std::string_view rest) { return std::string(head) + std::string(rest); }

// Starts and ends are byte offsets, while columns count characters. In the row for x, two letters
// of two bytes each fill bytes 4 to 7, so the literal's quote is at byte 11 but in column 10, and
// its 8 bytes end at 19. A repeated definition is spanned at the later identifier, with the
// earlier one under related. A term's span leaves out the "-": the second -t starts its line at
// byte 7 and gives 8 to 9.
INSTANTIATE_TEST_SUITE_P(
    Table, AuthoredCatalogChecks,
    testing::Values(
        ParseCase{"", "ok"},
        ParseCase{"### resource\n\n## group\n\n# free\n\n# attached\nm = x\n", "ok"},
        // The whole-source scan runs first, wherever the character is, before any syntax error.
        ParseCase{"# a\u202e\nbad line\n",
                  json(kSourceBidi, R"("path":"app/en.ftl","start":3,"end":6,"line":1,"column":4,"message_id":null,"related":[]})")},
        ParseCase{"m = x\u061c\n",
                  json(kSourceBidi, R"("path":"app/en.ftl","start":5,"end":7,"line":1,"column":6,"message_id":null,"related":[]})")},
        ParseCase{"a = 1\r\n-t\u2069 = \u00e9\n",
                  json(kSourceBidi, R"("path":"app/en.ftl","start":9,"end":12,"line":2,"column":3,"message_id":null,"related":[]})")},
        // Escapes in string literals, decoded.
        ParseCase{"m = { \"\\u2067\" }",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":6,"end":14,"line":1,"column":7,"message_id":"m","related":[]})")},
        ParseCase{"m = { \"u2067\" }", "ok"},
        ParseCase{"m = { \"\\\\u2067\" }", "ok"},
        ParseCase{"m = { \"\\u200B\" }", "ok"},
        ParseCase{"m = { \"\\U00200F\" }",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":6,"end":16,"line":1,"column":7,"message_id":"m","related":[]})")},
        ParseCase{"x = \u00e9\u00e9 { \"\\u2067\" }",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":11,"end":19,"line":1,"column":10,"message_id":"x","related":[]})")},
        ParseCase{"-t = { \"\\u2066\" }\n",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":7,"end":15,"line":1,"column":8,"message_id":"-t","related":[]})")},
        // An attribute is checked whether or not its message has a value.
        ParseCase{"m =\n    .a = { \"\\u200E\" }\n",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":15,"end":23,"line":2,"column":12,"message_id":"m","related":[]})")},
        // The selector's literal comes before a later variant's.
        ParseCase{"m = { F(\"\\u202A\") ->\n   *[a] { \"\\u202B\" }\n}\n",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":8,"end":16,"line":1,"column":9,"message_id":"m","related":[]})")},
        // Entries defined twice.
        ParseCase{"a = 1\nb = 2\na = 3\n",
                  R"({"code":"I18N_DUPLICATE_MESSAGE","message":"message \"a\" is defined twice","path":"app/en.ftl","start":12,"end":13,"line":3,"column":1,"message_id":"a","related":[{"message":"previous definition is here","path":"app/en.ftl","start":0,"end":1,"line":1,"column":1}]})"},
        ParseCase{"a = 1\r\nb = 2\r\na = 3\r\n",
                  R"({"code":"I18N_DUPLICATE_MESSAGE","message":"message \"a\" is defined twice","path":"app/en.ftl","start":14,"end":15,"line":3,"column":1,"message_id":"a","related":[{"message":"previous definition is here","path":"app/en.ftl","start":0,"end":1,"line":1,"column":1}]})"},
        ParseCase{"-t = 1\n-t = 2\n",
                  R"({"code":"I18N_DUPLICATE_TERM","message":"term -t is defined twice","path":"app/en.ftl","start":8,"end":9,"line":2,"column":2,"message_id":"-t","related":[{"message":"previous definition is here","path":"app/en.ftl","start":1,"end":2,"line":1,"column":2}]})"},
        ParseCase{"t = 1\n-t = 2\n", "ok"},
        // Per entry in source order, the literal check before the repeat check.
        ParseCase{"a = 1\na = 2\nb = { \"\\u2067\" }\n",
                  R"({"code":"I18N_DUPLICATE_MESSAGE","message":"message \"a\" is defined twice","path":"app/en.ftl","start":6,"end":7,"line":2,"column":1,"message_id":"a","related":[{"message":"previous definition is here","path":"app/en.ftl","start":0,"end":1,"line":1,"column":1}]})"},
        ParseCase{"a = 1\na = { \"\\u2067\" }\n",
                  json(kLiteralBidi, R"("path":"app/en.ftl","start":12,"end":20,"line":2,"column":7,"message_id":"a","related":[]})")}));

// The syntax error is the parser's first, in its own words, at the place it gives.
TEST(AuthoredCatalogChecks, SyntaxErrorsAreTheParsersFirst) {
  for (const std::string_view source : {"m = { $x\n", "ok = 1\nbad\nm = { \n", "m = { \"\\u2067 }\n", "m = {", "-t\n"}) {
    const auto parsed = catalog_source::parse_authored_catalog(catalog_fixture::kPath, source);
    ASSERT_FALSE(parsed) << source;
    const auto reference = fluent::parse_resource(fluent::SourceSlice::whole(std::string(source)));
    ASSERT_FALSE(reference);
    // The parser gathers a list of errors, and the catalog passes on the front one. The second
    // source has two faulty places, which tells the first error from a later one.
    const fluent::ParseError& first = reference.error().errors.front();
    const i18n_common::I18nDiagnostic& diagnostic = parsed.error();
    EXPECT_EQ(diagnostic.code, "I18N_FTL_SYNTAX");
    EXPECT_EQ(diagnostic.message, first.description);
    EXPECT_EQ(diagnostic.start, first.position.start);
    EXPECT_EQ(diagnostic.end, first.position.end);
    EXPECT_EQ(diagnostic.path, catalog_fixture::kPath);
    EXPECT_FALSE(diagnostic.message_id);
    EXPECT_TRUE(diagnostic.related.empty());
  }
  // One case is spelled out in full, apart from the reference: "hello" ends at 5, and the line end
  // met in place of "=" is bytes 5 to 6.
  EXPECT_EQ(diagnostic_or(catalog_source::parse_authored_catalog("x.ftl", "hello\n")),
            R"({"code":"I18N_FTL_SYNTAX","message":"expected \"=\"","path":"x.ftl","start":5,"end":6,"line":1,"column":6,"message_id":null,"related":[]})");
}

// Depth 2 gives "m = { { x } }" and a line end, one placeable inside the other.
std::string nested_placeables(int depth) {
  std::string source = "m = ";
  for (int i = 0; i < depth; ++i) source += "{ ";
  source += "x";
  for (int i = 0; i < depth; ++i) source += " }";
  return source + "\n";
}

// The failure of parsing `source` on a stack little larger than the guard's margin.
std::optional<i18n_common::I18nDiagnostic> refused_on_a_small_stack(const std::string& source) {
  std::optional<i18n_common::I18nDiagnostic> refused;
  // The 8192 bytes over the margin are about what the parse can use before the guard refuses: too
  // few for 90 levels, but enough to report an error on the first line.
  stack_guard_testing::run_on_stack_of(stack_guard::kLeastMargin + 8192, [&] {
    auto parsed = catalog_source::parse_authored_catalog(catalog_fixture::kPath, source);
    if (!parsed) refused = std::move(parsed.error());
  });
  return refused;
}

// A nesting within the parser's limit that the stack cannot read is refused for the stack, marked
// as no verdict on the source and placed where the parser stopped; the limit, and a syntax error
// found before the stack ran short, are verdicts, the same on every thread.
TEST(AuthoredCatalogChecks, AStackTooSmallForTheNestingIsNoVerdict) {
  // 90 levels are within the parser's limit and 101 beyond it, so this failure must come from the
  // stack and the next one from the limit.
  const auto refused = refused_on_a_small_stack(nested_placeables(90));
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->for_stack);
  EXPECT_TRUE(refused->message.ends_with(stack_guard::kTooDeepForStack)) << refused->message;
  EXPECT_EQ(refused->path, catalog_fixture::kPath);
  EXPECT_EQ(refused->line, 1u);

  const auto limit = catalog_source::parse_authored_catalog(catalog_fixture::kPath, nested_placeables(101));
  ASSERT_FALSE(limit);
  EXPECT_FALSE(limit.error().for_stack);

  const std::string after_an_error = "!a\n" + nested_placeables(90);  // an error found without the guard
  const auto on_main = catalog_source::parse_authored_catalog(catalog_fixture::kPath, after_an_error);
  ASSERT_FALSE(on_main);
  EXPECT_FALSE(on_main.error().for_stack);
  // The whole diagnostics are compared, so a small stack may change neither the text nor the place
  // of a verdict.
  EXPECT_EQ(refused_on_a_small_stack(after_an_error), on_main.error());
}

// The source has b before a, yet the map starts with a: entries are kept in the order of
// identifiers, not of the source. Terms have a map of their own, keyed without the "-".
TEST(AuthoredCatalog, KeepsEntriesByIdentifierAndItsDigest) {
  const std::string source = "# about b\nb = B { -t }\n    .title = T\na = A\n-t = T\n    .case = c\n## group\n";
  const auto parsed = parse_ok(source);
  EXPECT_EQ(parsed.digest, i18n_common::sha256_hex(source));
  ASSERT_EQ(parsed.messages.size(), 2u);
  EXPECT_EQ(parsed.messages.begin()->first, "a");
  EXPECT_EQ(parsed.messages.at("b").comment->content.at(0).text(), "about b");
  EXPECT_EQ(parsed.messages.at("b").attributes.at(0).id.name.text(), "title");
  EXPECT_EQ(parsed.terms.at("t").attributes.size(), 1u);
  // Slices share one copy of the source.
  EXPECT_EQ(parsed.messages.at("a").id.name.held_text().data(), parsed.terms.at("t").id.name.held_text().data());

  EXPECT_EQ(parse_ok("").digest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The overload for a spec is given another path with the same source, and the digest must not
  // change, as it covers the source text alone.
  catalog_records::CatalogSpec spec;
  spec.path = "other/path.ftl";
  spec.source = source;
  EXPECT_EQ(catalog_source::parse_authored_catalog(spec)->digest, parsed.digest);

  // Diagnostics are placed at the definitions the parse holds, a term's without its "-".
  const struct {
    std::string_view identifier;
    std::uint64_t start;
    std::uint64_t end;
  } spans[] = {{"a", 38, 39}, {"b", 10, 11}, {"-t", 45, 46}};
  // The comment line is 10 bytes, so b is at 10. Its two lines take 13 and 15 bytes, which puts a
  // at 38; the 6 bytes of a's line put the "-" at 44 and so the name t at 45.
  for (const auto& span : spans) {
    const auto placed =
        catalog_source::diagnostic_at_message("I18N_X", "text", {"p.ftl", source, &parsed}, span.identifier);
    EXPECT_EQ(placed.start, span.start) << span.identifier;
    EXPECT_EQ(placed.end, span.end) << span.identifier;
  }
}

struct MessageSpanCase {
  std::string_view source;
  std::string_view identifier;
  std::uint64_t start;
  std::uint64_t end;
};

// With no parse passed, a definition is a line that starts with the identifier and then has "=",
// with spaces or tabs allowed between. If none is found, the span is 0 to the identifier's length,
// as the empty source shows. In the third row a match on a line after the first would move the
// start off 0. Unlike the parsed span, the scanned one includes a term's "-": lines of 7 and 10
// bytes put -term at 17 to 22.
TEST(DiagnosticAtMessage, ScansLinesWhenTheParseLacksTheIdentifier) {
  const MessageSpanCase rows[] = {
      {"x = 1\nhello  \t= v\n", "hello", 6, 11},
      {"hello=v", "hello", 0, 5},
      {"hello.attr = x\nhelloo = x\n  hello = x\nhello\nhello\r= x\nhello x = 1\n", "hello", 0, 5},
      {"a = 1\r\n\u00e9\u00e9 = 2\r\n-term = 3", "-term", 17, 22},
      {"", "hello", 0, 5},
  };
  for (const MessageSpanCase& row : rows) {
    const auto diagnostic = catalog_source::diagnostic_at_message("I18N_PARAM_UNUSED", "m", {"p.ftl", row.source},
                                                                  row.identifier);
    EXPECT_EQ(diagnostic.start, row.start) << row.source;
    EXPECT_EQ(diagnostic.end, row.end) << row.source;
    EXPECT_EQ(diagnostic.message_id, row.identifier);
    EXPECT_EQ(diagnostic.path, "p.ftl");
  }
  const auto placed =
      catalog_source::diagnostic_at_message("I18N_X", "text", {"p.ftl", "a = 1\r\n\u00e9\u00e9 = 2\r\n-term = 3"}, "-term");
  EXPECT_EQ(i18n_common::write_diagnostic_json(placed),
            R"({"code":"I18N_X","message":"text","path":"p.ftl","start":17,"end":22,"line":3,"column":1,"message_id":"-term","related":[]})");
}

TEST(DiagnosticAtMessage, PrefersTheParsedDefinition) {
  // A linked catalog's text is a layout with none of the identifiers' characters: no line scan
  // could find them there.
  const auto parsed = parse_ok("x = 1\nhello = 2\n");
  const std::string layout = "_____\n_________\n";
  const auto diagnostic =
      catalog_source::diagnostic_at_message("I18N_X", "text", {"p.ftl", layout, &parsed, true}, "hello");
  EXPECT_EQ(diagnostic.start, 6u);
  EXPECT_EQ(diagnostic.end, 11u);
  EXPECT_EQ(diagnostic.line, 2u);
  EXPECT_EQ(diagnostic.column, 1u);
}

}  // namespace
