/*
 * Checks the analysis of one catalog source: the JSON text listing its definitions and references
 * with byte offsets, the diagnostic given in its place on failure, and the tree walks that find
 * references and literals with bidi controls. The analysis tests hand source text to
 * `analyze_source` and look at the text or the error code that comes back. The walk tests parse
 * first and pass the pattern of message `m` straight to the walker under test. The tests share
 * nothing but the constant `kRichCatalog`, on whose byte layout the expected offsets depend.
 */
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_fixture.h"
#include "fluent/parser.h"
#include "unicode/utf8.h"

namespace {

using catalog_fixture::diagnostic_or;
using catalog_fixture::parse_ok;
using catalog_source::AnalysisToken;

// An edit here moves the offsets expected in the next test: the first line is 20 characters and a
// newline, so `hello` starts at 21. The prefix test uses this text as its beginning.
constexpr std::string_view kRichCatalog =
    "# @param {str} $name\n"
    "hello = Hi { $name } { -brand } { other.title }\n"
    "    .title = { -brand.short ->\n"
    "       *[x] { NUMBER(count) } { -brand(case: \"acc\") }\n"
    "    }\n"
    "-brand = Nelvo { base }\n"
    "    .short = N { last }\n"
    "about = A { hello }\n";

// A reference's span covers its identifier alone: `-brand` is reported at 45 to 50, without the
// hyphen at 44, and `other.title` at 55 to 60, which is just `other`. A message's attribute is a
// definition of its own. The term's `.short` is not listed, yet `last` inside it still counts as a
// reference. Variables and the function name `NUMBER` give no entry.
TEST(AnalyzeSource, WritesDefinitionsAndReferencesInSourceOrder) {
  const auto analysis = catalog_source::analyze_source("a.ftl", kRichCatalog);
  // `value_or` evaluates its argument either way, so `diagnostic_or` has to accept a successful
  // analysis too. On failure the mismatch then prints the diagnostic.
  EXPECT_EQ(analysis.value_or(diagnostic_or(analysis)),
            R"({"schema_version":1,"definitions":[{"kind":"message","token":"hello","start":21,"end":26},)"
            R"({"kind":"attribute","token":"hello.title","start":74,"end":79},)"
            R"({"kind":"term","token":"-brand","start":161,"end":166},)"
            R"({"kind":"message","token":"about","start":208,"end":213}],"references":[)"
            R"({"kind":"term","token":"-brand","start":45,"end":50},)"
            R"({"kind":"message","token":"other.title","start":55,"end":60},)"
            R"({"kind":"term","token":"-brand","start":85,"end":90},)"
            R"({"kind":"message","token":"count","start":121,"end":126},)"
            R"({"kind":"term","token":"-brand","start":133,"end":138},)"
            R"({"kind":"message","token":"base","start":177,"end":181},)"
            R"({"kind":"message","token":"last","start":201,"end":205},)"
            R"({"kind":"message","token":"hello","start":220,"end":225}]})");
}

TEST(AnalyzeSource, SmallSources) {
  // Offsets count bytes. In the CRLF row the line end takes two, which puts `a` at 34, and the
  // accented letter takes two more, which puts the last `b` at 43. Definitions stay in source
  // order there, `b` ahead of `a`.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"", R"({"schema_version":1,"definitions":[],"references":[]})"},
      {"hello = Hi\n    .title = T\n",
       R"({"schema_version":1,"definitions":[{"kind":"message","token":"hello","start":0,"end":5},)"
       R"({"kind":"attribute","token":"hello.title","start":16,"end":21}],"references":[]})"},
      {"-brand = B\n    .gender = x\n",
       R"({"schema_version":1,"definitions":[{"kind":"term","token":"-brand","start":1,"end":6}],"references":[]})"},
      // Undeclared variables and unknown references are no error here.
      {"b = { $x } { nowhere } { -none }\r\na = \u00e9 { b }\r\n",
       R"({"schema_version":1,"definitions":[{"kind":"message","token":"b","start":0,"end":1},)"
       R"({"kind":"message","token":"a","start":34,"end":35}],"references":[)"
       R"({"kind":"message","token":"nowhere","start":13,"end":20},)"
       R"({"kind":"term","token":"-none","start":26,"end":30},)"
       R"({"kind":"message","token":"b","start":43,"end":44}]})"},
      {"m = \"{ \"\\\"\" }\"\n",
       R"({"schema_version":1,"definitions":[{"kind":"message","token":"m","start":0,"end":1}],"references":[]})"},
  };
  for (const auto& [source, expected] : rows) {
    const auto analysis = catalog_source::analyze_source("a.ftl", source);
    EXPECT_EQ(analysis.value_or(diagnostic_or(analysis)), expected) << source;
  }
}

TEST(AnalyzeSource, FailsAsACompileWould) {
  // Each row holds a single fault, so the expected code does not depend on which check runs first.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"m = \u202e\n", "I18N_BIDI_CONTROL_CATALOG"},
      {"m = {\n", "I18N_FTL_SYNTAX"},
      {"m = 1\nm = 2\n", "I18N_DUPLICATE_MESSAGE"},
      {"# @param {str} v\nm = { $v }\n", "I18N_PARAM_SYNTAX"},
      {"# @param {text} $v\nm = { $v }\n", "I18N_PARAM_TYPE_UNSUPPORTED"},
      {"# @param {str} $v\n# @param {str} $v\nm = { $v }\n", "I18N_PARAM_DUPLICATE"},
      {"# @param {str} $v\nm = x\n", "I18N_PARAM_UNUSED"},
  };
  for (const auto& [source, code] : rows) {
    const auto analysis = catalog_source::analyze_source("a.ftl", source);
    ASSERT_FALSE(analysis) << source;
    EXPECT_EQ(analysis.error().code, code);
    EXPECT_EQ(analysis.error().path, "a.ftl");
  }
  // Messages are checked in identifier order, whatever their order in the source.
  const auto first = catalog_source::analyze_source(
      "a.ftl", "# @param {str} $x\nb = b\n# @param {str} $y\na = a\n");
  // `b` also leaves its `$x` unused and stands first in the text, yet `a` is the one named. Its
  // start is 18 + 6 + 18 = 42: two annotation lines of 18 bytes and the 6 bytes of `b = b`.
  EXPECT_EQ(diagnostic_or(first),
            R"({"code":"I18N_PARAM_UNUSED","message":"source message \"a\" declares unused $y","path":"a.ftl","start":42,"end":43,"line":4,"column":1,"message_id":"a","related":[]})");
}

// Every prefix of a catalog with every construct either analyses or fails with a diagnostic.
TEST(AnalyzeSource, EveryPrefixOfARichCatalog) {
  // The appended part brings in what the shared catalog lacks: CRLF line ends, a two-byte
  // character, a selector that is a variable, and group and resource comments.
  const std::string source = std::string(kRichCatalog) +
                             "# @param {int} $n - count \u00e9\r\n"
                             "sel = { $n ->\r\n    [one] { { $n } }\r\n   *[other] { \"\\u00e9\" } { -brand.short }\r\n}\r\n"
                             "### end\n## group\n";
  std::size_t analysed = 0;
  for (std::size_t length = 0; length <= source.size(); ++length) {
    // A cut between the two bytes of the accented letter would hand over invalid UTF-8, so that
    // length is left out.
    if (!unicode::is_char_boundary(source, length)) continue;
    const auto analysis = catalog_source::analyze_source("p.ftl", std::string_view(source).substr(0, length));
    if (analysis) {
      ++analysed;
      EXPECT_TRUE(analysis->starts_with(R"({"schema_version":1,"definitions":[)"));
    } else {
      EXPECT_FALSE(analysis.error().code.empty());
    }
  }
  // Without this lower bound the loop would also pass if every prefix were refused.
  EXPECT_GT(analysed, 10u);
}

TEST(References, WalkIntoEveryPosition) {
  // References sit in the selector's arguments, in variants, in a nested placeable, in a term's
  // arguments and in a select inside a variant. `F`, `$n`, `"s"` and the named argument `k: 1`
  // must leave no token.
  const auto parsed = parse_ok(
      "m = { F(a.attr, -t(b), k: 1) ->\n    [x] { c }\n   *[y] { { -u } } { -v(d) } { $n } { \"s\" } { -w.attr ->\n"
      "       *[z] { e }\n    }\n}\n");
  const fluent::Pattern& pattern = *parsed.messages.at("m").value;
  std::vector<AnalysisToken> references;
  catalog_source::walk_pattern_references(pattern, references);
  std::vector<std::string> tokens;
  for (const AnalysisToken& token : references) tokens.push_back(std::string(token.kind) + " " + token.token);
  // A message token keeps its attribute, as in `a.attr`, while a term token drops it: `-w.attr`
  // appears as `-w`.
  EXPECT_EQ(tokens, (std::vector<std::string>{"message a.attr", "term -t", "message b", "message c", "term -u",
                                              "term -v", "message d", "term -w", "message e"}));
  // The set starts with `z` to show that the collector adds to what is there. It takes messages
  // only and without attributes, so `a.attr` becomes `a`.
  std::set<std::string> messages{"z"};
  catalog_source::collect_referenced_messages(pattern, messages);
  EXPECT_EQ(messages, (std::set<std::string>{"a", "b", "c", "d", "e", "z"}));

  std::vector<AnalysisToken> one;
  catalog_source::collect_expression_references(
      std::get<fluent::InlineExpression>(catalog_fixture::first_expression(*parse_ok("m = { -t(x.y) }").messages.at("m").value)),
      one);
  EXPECT_EQ(one, (std::vector<AnalysisToken>{{"term", "-t", 7, 8}, {"message", "x.y", 9, 10}}));
}

TEST(WalkPatternExpressions, StopsWhenAskedTo) {
  const auto parsed = parse_ok("m = { $a } { F($b, $c) } { $d }\n");
  std::vector<std::string> seen;
  // A call is visited before its arguments, and one `false` from the callback ends the whole walk:
  // `$c` in the same argument list and `$d` in a later placeable are not reached.
  const bool finished = catalog_source::walk_pattern_expressions(
      *parsed.messages.at("m").value, [&](const fluent::InlineExpression& expression) {
        if (const auto* variable = std::get_if<fluent::VariableReference>(&expression)) {
          seen.emplace_back(variable->id.name.text());
          return variable->id.name.text() != "b";
        }
        seen.emplace_back("call");
        return true;
      });
  EXPECT_FALSE(finished);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "call", "b"}));
}

TEST(LiteralBidi, DecodesEscapes) {
  const std::pair<std::string_view, bool> rows[] = {
      {"", false},
      {"plain u2067", false},
      {"\u202e", true},
      {"\\u202E", true},
      {"\\u202e", true},
      {"\\u061C", true},
      {"\\u200B", false},
      {"\\\\u202E", false},
      {"\\\\\\u2066", true},
      {"\\\"\\u2066", true},
      {"\\U00202E", true},
      {"\\U00200f", true},
      {"\\U00D800", false},
      {"\\U110000", false},
      {"\\uD800", false},
      {"\\u206", false},
      {"a\\u0041\\u2069", true},
  };
  for (const auto& [raw, expected] : rows) EXPECT_EQ(catalog_source::literal_has_bidi_control(raw), expected) << raw;
}

TEST(LiteralBidi, FindsTheFirstLiteralInWalkOrder) {
  const std::string source = "m = { \"ok\" } { -t(\"\\u2066\") } { \"\\u2067\" }\n";
  const auto resource = fluent::parse_resource(fluent::SourceSlice::whole(source));
  ASSERT_TRUE(resource);
  const auto& message = std::get<fluent::Message>(resource->body.at(0));
  const auto found = catalog_source::find_bidi_literal(*message.value, {"p.ftl", source});
  ASSERT_TRUE(found);
  // The span includes both quotes. The argument of `-t` is found ahead of the literal in the next
  // placeable.
  EXPECT_EQ(source.substr(found->start, found->end - found->start), "\"\\u2066\"");
  EXPECT_FALSE(catalog_source::find_bidi_literal(*parse_ok("m = { \"ok\" }").messages.at("m").value, {"p.ftl", "m = { \"ok\" }"}));
}

}  // namespace
