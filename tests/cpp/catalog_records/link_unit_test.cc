/*
 * Exercises the JSON form of a LinkUnit and of the Fluent trees inside it: writing, sealing with a
 * revision, reading back, and refusing altered text. make_unit parses kSource into a unit,
 * unit_text writes it once, and several tests edit that text with replaced before giving it to
 * read_link_unit. A text that still reads can then be compared by the revision recomputed from
 * what was read. The tree tests call read_message_json and read_source_slice directly on small
 * documents, and the last test covers diagnostic_layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "catalog_records/fluent_tree_json.h"
#include "catalog_records/link_unit.h"
#include "fluent/parser.h"
#include "i18n_common/sha256.h"
#include "json/records.h"

namespace {

using catalog_records::compute_link_unit_revision;
using catalog_records::LinkCatalog;
using catalog_records::LinkUnit;
using catalog_records::ParsedCatalog;
using catalog_records::read_link_unit;
using catalog_records::seal_link_unit_json;
using catalog_records::write_link_unit_json;

// Every node kind, comments, attributes, selects, a multi-line text and non-ASCII text.
constexpr std::string_view kSource =
    "# The greeting.\n"
    "# Second line: caf\u00e9.\n"
    "hello = Hello { $name }, { -brand } and { other.attr } { NUMBER($n, minimumFractionDigits: 2) } "
    "{ \"lit\\u0041\" } { 42 } { { $x } } \u20ac\n"
    "    .title = Title { -brand(1, case: \"x\") }\n"
    "    .alt = { -brand.short ->\n"
    "       *[b] B\n"
    "    }\n"
    "count = { $n ->\n"
    "    [one] One\n"
    "    [-0.5] Half\n"
    "   *[other] { $n } items\n"
    "  }\n"
    "other = multi\n"
    "    line text\n"
    "    .attr = A\n"
    "-brand = Brand\n"
    "    .short = B\n"
    "no-value =\n"
    "    .only = attribute\n";

// Sorts the parsed entries into messages and terms by identifier; entries of other kinds are
// dropped. A term's key has no dash, so `-brand` is stored as `brand`. Callers must pass valid
// Fluent, because a parse error is recorded as a failure but does not stop the function before it
// uses the resource.
ParsedCatalog parse_catalog(std::string_view source) {
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(std::string(source)));
  EXPECT_TRUE(resource) << (resource ? "" : resource.error().errors[0].description + " at " + std::to_string(resource.error().errors[0].position.start));
  ParsedCatalog parsed;
  parsed.digest = i18n_common::sha256_hex(source);
  for (auto& entry : resource->body) {
    if (auto* message = std::get_if<fluent::Message>(&entry)) {
      // std::move is only a cast here, so the key is copied from the identifier before emplace
      // moves the message away.
      parsed.messages.emplace(std::string(message->id.name.text()), std::move(*message));
    } else if (auto* term = std::get_if<fluent::Term>(&entry)) {
      parsed.terms.emplace(std::string(term->id.name.text()), std::move(*term));
    }
  }
  return parsed;
}

// Builds the reference unit with one catalog. `lib` has no exports, which the test that removes an
// empty `exports` relies on. The revision is set last because it covers the finished packages and
// catalogs.
LinkUnit make_unit() {
  LinkUnit unit;
  unit.packages = {{"app", "en", {"hello", "count"}}, {"lib", "fr", {}}};
  LinkCatalog catalog;
  catalog.path = "app/en.ftl";
  catalog.package = "app";
  catalog.locale = "en";
  catalog.parsed = std::make_shared<const ParsedCatalog>(parse_catalog(kSource));
  catalog.source_digest = catalog.parsed->digest;
  catalog.diagnostic_layout = catalog_records::diagnostic_layout(kSource);
  catalog.missing_param_type = catalog_records::MissingParamPolicy::error;
  unit.catalogs.push_back(std::move(catalog));
  unit.revision = compute_link_unit_revision(unit.packages, unit.catalogs);
  return unit;
}

const std::string& unit_text() {
  static const std::string text = write_link_unit_json(make_unit());
  return text;
}

// Changes the first occurrence only, so `from` must be long enough to pick out the intended node.
// A pattern that is not in the text is a test failure, which keeps a case from going on unnoticed
// with unchanged text.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The revision a consumer computes from what it read.
std::string revision_of_read(const std::string& text) {
  auto unit = read_link_unit(text);
  EXPECT_TRUE(unit) << unit.error().text();
  // The revision stored in the text plays no part. A failed read gives an empty string, which
  // would satisfy a not-equal check, but the EXPECT above has by then failed the test.
  return unit ? compute_link_unit_revision(unit->packages, unit->catalogs) : std::string();
}

// The sealed text is the written text of the unit with its computed revision, for a catalog
// small enough to be digested whole, one digested in many pieces, and one message whose select
// is digested in pieces between its variants, over two catalogs.
TEST(LinkUnit, SealedTextIsTheWrittenTextWithItsRevision) {
  std::string many;
  for (int index = 0; index < 4000; ++index) many += "m" + std::to_string(index) + " = text { $v } number " + std::to_string(index) + "\n";
  std::string select = "s = { $n ->\n";
  for (int index = 0; index < 30000; ++index) select += "    [" + std::to_string(index) + "] v" + std::to_string(index) + "\n";
  select += "   *[other] o\n}\n";
  for (const std::string_view second : {std::string_view("small = s\n"), std::string_view(many), std::string_view(select)}) {
    LinkUnit unit = make_unit();
    // The copy shares the first catalog's tree until `parsed` is replaced, and keeps its
    // source_digest and diagnostic_layout. That is enough here, since the two writers are compared
    // on the same unit.
    LinkCatalog catalog = unit.catalogs[0];
    catalog.path = "app/more.ftl";
    catalog.parsed = std::make_shared<const ParsedCatalog>(parse_catalog(second));
    unit.catalogs.push_back(std::move(catalog));
    const std::string expected_revision = compute_link_unit_revision(unit.packages, unit.catalogs);
    // A wrong revision shows that sealing neither uses nor keeps the one it finds.
    // seal_link_unit_json stores the new revision in the unit, so write_link_unit_json must run
    // after it for the two texts to match.
    unit.revision = "stale";
    const std::string sealed = seal_link_unit_json(unit);
    EXPECT_EQ(unit.revision, expected_revision);
    EXPECT_EQ(sealed, write_link_unit_json(unit));
  }
}

TEST(LinkUnit, WriteReadWriteIsByteIdentical) {
  const std::string& text = unit_text();
  auto unit = read_link_unit(text);
  ASSERT_TRUE(unit) << unit.error().text();
  EXPECT_EQ(write_link_unit_json(*unit), text);
  EXPECT_EQ(write_link_unit_json(make_unit()), text);
  ASSERT_EQ(unit->catalogs.size(), 1u);
  const ParsedCatalog& parsed = *unit->catalogs[0].parsed;
  // kSource has four messages, hello, count, other and no-value; `-brand` is a term and is held
  // apart. no-value has only an attribute, so its value is absent, and the two comment lines of
  // hello are two slices.
  EXPECT_EQ(parsed.messages.size(), 4u);
  EXPECT_FALSE(parsed.messages.at("no-value").value);
  ASSERT_TRUE(parsed.messages.at("hello").comment);
  EXPECT_EQ(parsed.messages.at("hello").comment->content.size(), 2u);
  // Slices read back keep their absolute offsets, each over a holder of its own text.
  const fluent::SourceSlice& id = parsed.terms.at("brand").id.name;
  EXPECT_EQ(kSource.substr(id.start(), id.end() - id.start()), "brand");
  EXPECT_EQ(id.base(), id.start());
  EXPECT_EQ(id.held_text(), "brand");
}

TEST(LinkUnit, RevisionIsTheDigestOfPackagesAndCatalogsAsWritten) {
  const std::string& text = unit_text();
  // The 12 skips `,"packages":`, and `,"catalogs":` has the same length. catalogs is the last
  // member, so taking one character off the end of the text drops the outer brace. What is hashed
  // is a three-element array of the compiler version, the packages and the catalogs, with neither
  // schema_version nor revision in it.
  const auto packages = text.find(",\"packages\":") + 12;
  const auto catalogs = text.find(",\"catalogs\":");
  const std::string hashed = "[\"0.1.0\"," + text.substr(packages, catalogs - packages) + "," +
                             text.substr(catalogs + 12, text.size() - 1 - (catalogs + 12)) + "]";
  EXPECT_EQ(i18n_common::sha256_hex(hashed), make_unit().revision);
  EXPECT_NE(text.find("\"revision\":\"" + make_unit().revision + "\""), std::string::npos);
}

TEST(LinkUnit, ReindentedReorderedOrExtendedInsideTreesKeepsTheRevision) {
  const std::string& text = unit_text();
  const std::string revision = make_unit().revision;
  const auto packages = text.find(",\"packages\":") + 12;
  const auto catalogs = text.find(",\"catalogs\":");
  // The same two values are placed in reverse order, with spaces, a tab and CRLF between members.
  // The revision survives because it is computed from the decoded unit and not from the bytes that
  // were read.
  const std::string reordered = "{\n  \"catalogs\" : " + text.substr(catalogs + 12, text.size() - 1 - (catalogs + 12)) +
                                ",\n  \"packages\":\t" + text.substr(packages, catalogs - packages) +
                                ",\r\n  \"revision\": \"" + revision +
                                "\", \"compiler_version\": \"0.1.0\", \"schema_version\": 1\n}\n";
  EXPECT_EQ(revision_of_read(reordered), revision);
  // Unknown keys inside a parsed catalog or a node are skipped.
  EXPECT_EQ(revision_of_read(replaced(text, "\"parsed\":{", "\"parsed\":{\"extra\":[{\"deep\":null}],")), revision);
  EXPECT_EQ(revision_of_read(replaced(text, "\"messages\":{\"count\":{",
                                      "\"messages\":{\"count\":{\"note\":1,")),
            revision);
  // A package without `exports` reads with an empty list and hashes the same.
  EXPECT_EQ(revision_of_read(replaced(text, R"("source_locale":"fr","exports":[])", R"("source_locale":"fr")")),
            revision);
}

TEST(LinkUnit, ValueChangesThatKeepLengthsReadButChangeTheRevision) {
  const std::string& text = unit_text();
  const std::string revision = make_unit().revision;
  // The range check compares the byte length of a text with its offsets, so `Grand` fits the range
  // of `Brand`. `cound` changes only the map key, not the identifier inside the message, and the
  // third pair changes a flag that no range covers. All three are expected to read, and the
  // recomputed revision is what shows the change.
  for (auto [from, to] : {std::pair{R"(["Brand",)", R"(["Grand",)"}, std::pair{R"("count":{)", R"("cound":{)"},
                          std::pair{R"("default":true)", R"("default":false)"}}) {
    const std::string tampered = replaced(text, from, to);
    EXPECT_NE(revision_of_read(tampered), revision) << to;
  }
}

struct Tampering {
  std::string from;
  std::string to;
  std::string error;
};

class LinkUnitTampering : public testing::TestWithParam<Tampering> {};

// Compares only the start of the message, because some errors go on to list the expected names. A
// line above zero shows that the error carries a position.
TEST_P(LinkUnitTampering, IsRefused) {
  const std::string tampered = replaced(unit_text(), GetParam().from, GetParam().to);
  auto unit = read_link_unit(tampered);
  ASSERT_FALSE(unit) << GetParam().to;
  EXPECT_TRUE(unit.error().message.starts_with(GetParam().error)) << unit.error().text();
  EXPECT_GT(unit.error().line, 0u);
}

// The two source errors are told apart by length. `Brandy` has six bytes in a five-byte range and
// fails the range check; `Title}` keeps the six bytes of `Title ` and reaches the check of what
// the text may contain at that node. In the `line\n.ext` case the JSON escape decodes to one byte,
// so it too keeps the nine bytes of `line text`. Where the value becomes null, the old pattern
// moves under the key `x`, so the null alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkUnitTampering,
    testing::Values(
        Tampering{R"(["Brand",)", R"(["Brandy",)", "invalid compiled Fluent source range"},
        Tampering{R"(["Title ",)", R"(["Title}",)", "invalid compiled Fluent source text"},
        Tampering{R"(["Title ",)", R"(["Title{",)", "invalid compiled Fluent source text"},
        // A line of pattern text that would start an attribute or a variant in runtime Fluent.
        Tampering{R"(["line text",)", R"(["[ine text",)", "invalid compiled Fluent source text"},
        Tampering{R"(["line text",)", R"(["line\n.ext",)", "invalid compiled Fluent source text"},
        Tampering{R"(["lit\\u0041",)", R"(["lit\"u0041",)", "invalid compiled Fluent source text"},
        Tampering{R"(["lit\\u0041",)", R"(["lit\\x0041",)", "invalid compiled Fluent source text"},
        Tampering{R"(["lit\\u0041",)", R"(["lit\\u004",)", "invalid compiled Fluent source range"},
        Tampering{R"(["name",)", R"(["na e",)", "invalid compiled Fluent source text"},
        Tampering{R"(["brand",)", R"(["9rand",)", "invalid compiled Fluent source text"},
        Tampering{R"(["42",)", R"(["4x",)", "invalid compiled Fluent source text"},
        Tampering{R"(["-0.5",)", R"(["-0.a",)", "invalid compiled Fluent source text"},
        Tampering{R"({"schema_version":1,)", R"({"schema_version":1,"extra":0,)", "unknown field `extra`"},
        Tampering{R"("missing_param_type":"error",)", "", "missing field `missing_param_type`"},
        Tampering{R"("missing_param_type":"error")", R"("missing_param_type":"Warning")", "unknown variant `Warning`"},
        Tampering{R"("digest":)", R"("digest":"x","digest":)", "duplicate field `digest`"},
        Tampering{R"("type":"TextElement")", R"("type":"Text")", "unknown variant `Text`"},
        Tampering{R"({"type":"TextElement",)", R"({"type":"TextElement","type":"TextElement",)",
                  "duplicate field `type`"},
        Tampering{R"({"type":"TextElement",)", R"({)", "missing field `type`"},
        Tampering{R"("value":{"elements":[{"type":"TextElement","value":["Brand")",
                  R"("value":null,"x":{"elements":[{"type":"TextElement","value":["Brand")",
                  "invalid type: null, expected struct Pattern"},
        Tampering{R"("packages":[)", R"("packages":[null,)", "invalid type: null, expected struct PackageSpec"},
        // Names a compiled output's ownership is made of.
        Tampering{R"("path":"app/en.ftl")", R"("path":"")", "invalid value: string \"\", expected a non-empty `path`"},
        Tampering{R"("package":"app")", R"("package":"")",
                  "invalid value: string \"\", expected a non-empty `package`"},
        Tampering{R"("name":"lib")", R"("name":"")", "invalid value: string \"\", expected a non-empty `name`"}));

TEST(LinkUnit, LenientTreeForms) {
  std::string text = unit_text();
  // `type` anywhere in a tagged node, any `type` for a variant, and a one-slice comment.
  text = replaced(text, R"({"type":"VariableReference","id":{"name":["name",)",
                  R"({"id":{"name":["name",)");
  text = replaced(text, R"(["name",)", R"(["name",)");
  const auto variable = text.find(R"({"id":{"name":["name",)");
  ASSERT_NE(variable, std::string::npos);
  // The node ends in `}}`, the first brace closing `id` and the second the node itself. The
  // insertion point is between them, which makes `type` the last member, so the node's kind is
  // known only after `id` has gone by.
  const auto close = text.find("}}", variable) + 1;
  text.insert(close, R"(,"type":"VariableReference")");
  text = replaced(text, R"("type":"Variant")", R"("type":"Anything")");
  // Turns the list of slices into a single slice and moves the second line under the unknown key
  // `x`, leaving the brackets balanced. The comment is then expected to hold one line.
  text = replaced(text, R"({"content":[["The greeting.",2,15],["Second line: caf)",
                  R"({"content":["The greeting.",2,15],"x":[["Second line: caf)");
  auto unit = read_link_unit(text);
  ASSERT_TRUE(unit) << unit.error().text();
  const auto& hello = unit->catalogs[0].parsed->messages.at("hello");
  ASSERT_TRUE(hello.comment);
  ASSERT_EQ(hello.comment->content.size(), 1u);
  EXPECT_EQ(hello.comment->content[0].text(), "The greeting.");
  const auto& placeable = std::get<fluent::Placeable>(hello.value->elements[1]);
  const auto& expression = std::get<fluent::InlineExpression>(*placeable.expression);
  EXPECT_EQ(std::get<fluent::VariableReference>(expression).id.name.text(), "name");
  // A message whose value is left out has none.
  auto message = json::read_document(R"({"id":{"name":["a",0,1]},"attributes":[]})", [](json::Reader& reader) {
    return catalog_records::read_message_json(reader);
  });
  ASSERT_TRUE(message) << message.error().text();
  EXPECT_FALSE(message->value);
}

// An expression object with both `selector` and `variants` is a select expression, whatever
// else it holds; with only one of them it is an inline expression.
TEST(FluentTreeJson, ExpressionsAreToldApartByShape) {
  const auto read_expression = [](std::string_view expression) {
    const std::string text = R"({"id":{"name":["a",0,1]},"value":{"elements":[{"type":"Placeable","expression":)" +
                             std::string(expression) + R"(}]},"attributes":[]})";
    return json::read_document(text, [](json::Reader& reader) { return catalog_records::read_message_json(reader); });
  };
  constexpr std::string_view kSelector = R"("selector":{"type":"VariableReference","id":{"name":["n",5,6]}})";
  constexpr std::string_view kVariants =
      R"("variants":[{"key":{"type":"Identifier","name":["o",9,10]},"value":{"elements":[]},"default":true}])";
  // The members come in both orders, and `type` is missing, unknown or the name of an inline kind.
  // None of that matters once both keys are present: even a VariableReference with a valid `id`
  // reads as a select.
  for (const std::string& select :
       {"{" + std::string(kSelector) + "," + std::string(kVariants) + "}",
        R"({"type":"Bogus",)" + std::string(kVariants) + "," + std::string(kSelector) + "}",
        R"({"type":"VariableReference","id":{"name":["v",1,2]},)" + std::string(kSelector) + "," +
            std::string(kVariants) + "}"}) {
    auto message = read_expression(select);
    ASSERT_TRUE(message) << select << ": " << message.error().text();
    const auto& placeable = std::get<fluent::Placeable>(message->value->elements[0]);
    EXPECT_TRUE(std::holds_alternative<fluent::SelectExpression>(*placeable.expression)) << select;
  }
  auto inline_one = read_expression(R"({"type":"VariableReference",)" + std::string(kSelector) +
                                    R"(,"id":{"name":["v",1,2]}})");
  ASSERT_TRUE(inline_one) << inline_one.error().text();
  const auto& placeable = std::get<fluent::Placeable>(inline_one->value->elements[0]);
  EXPECT_TRUE(std::holds_alternative<fluent::InlineExpression>(*placeable.expression));
  auto neither = read_expression(std::string("{") + std::string(kVariants) + "}");
  ASSERT_FALSE(neither);
  EXPECT_EQ(neither.error().message, "missing field `type`");
  // The unknown type `Bogus` is not what gets reported: the shape already made this a select, so
  // the error is about the number in `variants`.
  auto bad_select = read_expression(R"({"type":"Bogus",)" + std::string(kSelector) + R"(,"variants":1})");
  ASSERT_FALSE(bad_select);
  EXPECT_EQ(bad_select.error().message, "invalid type: integer `1`, expected a sequence");
}

TEST(LinkUnit, EveryTruncationFailsCleanly) {
  const std::string& text = unit_text();
  // Cuts at 0, 7, 14 and so on bytes, including the empty text and stopping short of the whole
  // one, which would read.
  for (std::size_t size = 0; size < text.size(); size += 7) {
    EXPECT_FALSE(read_link_unit(std::string_view(text).substr(0, size))) << size;
  }
}

TEST(LinkUnit, NestingLimitHoldsInSkippedKeys) {
  // The reader still walks a value it skips, so 320 open arrays under an unknown key run into its
  // nesting limit.
  const std::string deep = std::string(320, '[') + std::string(320, ']');
  auto unit = read_link_unit(replaced(unit_text(), "\"parsed\":{", "\"parsed\":{\"extra\":" + deep + ","));
  ASSERT_FALSE(unit);
  EXPECT_EQ(unit.error().message, "recursion limit exceeded");
}

// Placeables, select expressions and call arguments nest in a tree read back no deeper than
// the Fluent parser lets them: exactly as deep reads, one level more is refused.
TEST(FluentTreeJson, NestingPastTheParsersLimitIsRefused) {
  // Each opening piece has a matching end, so repeating both the same number of times sets the
  // depth. One brace closes kPlaceable; kSelectEnd closes elements, value, variant, variants and
  // select; kCallEnd closes positional, arguments and the call.
  constexpr std::string_view kPlaceable = R"({"type":"Placeable","expression":)";
  constexpr std::string_view kSelect = R"({"selector":{"type":"VariableReference","id":{"name":["n",5,6]}},)"
                                       R"("variants":[{"type":"Variant","key":{"type":"Identifier","name":["x",7,8]},)"
                                       R"("default":true,"value":{"elements":[)";
  constexpr std::string_view kSelectEnd = "]}}]}";
  constexpr std::string_view kCall = R"({"type":"FunctionReference","id":{"name":["F",0,1]},)"
                                     R"("arguments":{"type":"CallArguments","named":[],"positional":[)";
  constexpr std::string_view kCallEnd = "]}}";
  constexpr std::string_view kLeaf = R"({"type":"StringLiteral","value":["x",1,2]})";
  // A select on `selector`: its one variant holds a text element.
  const auto select_on = [](const std::string& selector) {
    return R"({"selector":)" + selector +
           R"(,"variants":[{"type":"Variant","key":{"type":"Identifier","name":["x",7,8]},)"
           R"("default":true,"value":{"elements":[{"type":"TextElement","value":["y",9,10]}]}}]})";
  };
  const auto message = [](const std::string& expression) {
    return R"({"id":{"name":["a",0,1]},"attributes":[],"value":{"elements":[{"type":"Placeable","expression":)" +
           expression + "}]}}";
  };
  const auto repeated = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  // The trees that repeat selects reach the limit exactly only if it is even, because limit / 2
  // rounds down. With 100, 49 pairs of select and placeable add 98 levels; the message's own
  // placeable before them and one select after them make 100.
  const std::size_t limit = fluent::kMaxNesting;
  const std::string leaf(kLeaf);
  // The element's placeable is the first level.
  const std::vector<std::pair<std::string, std::size_t>> trees = {
      {repeated(kPlaceable, limit - 1) + leaf + repeated("}", limit - 1), limit},
      {repeated(kCall, limit - 1) + leaf + repeated(kCallEnd, limit - 1), limit},
      {repeated(std::string(kSelect) + std::string(kPlaceable), limit / 2 - 1) + std::string(kSelect) +
           R"({"type":"TextElement","value":["y",9,10]})" + std::string(kSelectEnd) +
           repeated("}" + std::string(kSelectEnd), limit / 2 - 1),
       limit},
      // A selector stands at its placeable's level: a call there nests its arguments no deeper than
      // the select's variants.
      {repeated(std::string(kSelect) + std::string(kPlaceable), limit / 2 - 1) +
           select_on(std::string(kCall) + leaf + std::string(kCallEnd)) +
           repeated("}" + std::string(kSelectEnd), limit / 2 - 1),
       limit},
      {select_on(repeated(kCall, limit - 1) + leaf + repeated(kCallEnd, limit - 1)), limit},
  };
  for (const auto& [expression, depth] : trees) {
    const auto read = [](const std::string& text) {
      // Each call level opens three JSON brackets, so 99 calls alone open 297, close to the 320
      // that end in `recursion limit exceeded` in the test above. The 1000 given here leaves the
      // Fluent nesting check to decide.
      return json::read_document(text, [](json::Reader& reader) { return catalog_records::read_message_json(reader); },
                                 1000);
    };
    auto at_limit = read(message(expression));
    EXPECT_TRUE(at_limit) << depth << ": " << at_limit.error().text();
    // One more placeable around the same tree makes 101 levels, so counting that is off by one
    // fails either here or at the limit.
    auto past = read(message(std::string(kPlaceable) + expression + "}"));
    ASSERT_FALSE(past) << depth;
    EXPECT_EQ(past.error().message, "placeables, select expressions and call arguments are nested more than 100 deep");
  }
}

struct SliceCase {
  std::string text;
  std::string error;  // empty: reads
};

class SourceSliceReading : public testing::TestWithParam<SliceCase> {};

TEST_P(SourceSliceReading, ChecksItsRange) {
  auto slice = json::read_document(GetParam().text, [](json::Reader& reader) {
    return catalog_records::read_source_slice(reader);
  });
  if (GetParam().error.empty()) {
    ASSERT_TRUE(slice) << slice.error().text();
    std::string out;
    catalog_records::write_source_slice(*slice, out);
    EXPECT_EQ(out, GetParam().text);
  } else {
    ASSERT_FALSE(slice) << GetParam().text;
    EXPECT_EQ(slice.error().text(), GetParam().error);
  }
}

// Offsets count bytes: é takes two in UTF-8, so 4 to 6 fits and 4 to 5 does not. An empty text
// needs equal offsets such as 7 and 7. A range error is reported at the start of the slice, column
// 1, although it can be judged only once the text and both offsets are read.
INSTANTIATE_TEST_SUITE_P(
    Table, SourceSliceReading,
    testing::Values(SliceCase{"[\"\u00e9\",4,6]", ""}, SliceCase{R"(["",7,7])", ""},
                    SliceCase{"[\"\u00e9\",4,5]", "invalid compiled Fluent source range at line 1 column 1"},
                    SliceCase{"[\"\u00e9\",6,4]", "invalid compiled Fluent source range at line 1 column 1"},
                    SliceCase{R"(["a",0,1,2])", "trailing characters at line 1 column 10"},
                    SliceCase{R"(["a",0])", "invalid length 2, expected a tuple of size 3 at line 1 column 7"},
                    SliceCase{R"(["a",-1,0])", "invalid value: integer `-1`, expected usize at line 1 column 6"},
                    SliceCase{R"(["a",0.0,1])", "invalid type: floating point `0.0`, expected usize at line 1 column 6"},
                    SliceCase{R"({"text":"a"})", "invalid type: map, expected a tuple of size 3 at line 1 column 1"},
                    SliceCase{R"([1,0,1])", "invalid type: integer `1`, expected a string at line 1 column 2"}));

TEST(DiagnosticLayout, KeepsLengthsLinesAndColumns) {
  const std::string source = "a\tb\r\n\u00e9\u20ac\U0001F600x";
  const std::string layout = catalog_records::diagnostic_layout(source);
  // `a`, the tab, `b` and `x` become spaces while CR and LF stay, which keeps the line starts. The
  // emoji becomes U+10000, which also takes four bytes in UTF-8, so the total stays at 15 bytes.
  EXPECT_EQ(layout, "   \r\n\u00e9\u20ac\U00010000 ");
  EXPECT_EQ(layout.size(), source.size());
  // Takes in the end offset and offsets inside a multi-byte character, so positions must agree
  // there too.
  for (std::size_t offset = 0; offset <= source.size(); ++offset) {
    EXPECT_EQ(unicode::line_column_at(layout, offset), unicode::line_column_at(source, offset)) << offset;
  }
}

}  // namespace
