/*
 * Pins down the text, segments and diagnostics that lowering a parsed Fluent pattern gives. A
 * source string goes through the fixture's parser into a CatalogInput, a LoweringContext is built
 * around it, and lower_pattern returns either a fragment or a diagnostic; both are flattened to
 * one string, so a case needs a single expected value. Authored positions are byte offsets into
 * the catalog source, generated ones are offsets into the lowered text. One test edits a copy of
 * the parsed tree to reach a shape the parser refuses. The last part checks the bidi scan of
 * compiled patterns, which takes no LoweringContext.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "catalog_lowering/internal_ids.h"
#include "catalog_lowering/pattern_lowering.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::LoweredFragment;
using catalog_lowering::LoweringContext;
using catalog_lowering::SelectedOutputs;
using lowering_fixture::catalog;
using lowering_fixture::CatalogInput;
using lowering_fixture::OutputKey;
using compiled_artifact::TextMap;

// The fragment as text: the lowered text, then each segment as
// "|kind detail authored_start-authored_end generated_start-generated_end".
std::string describe(const LoweredFragment& fragment) {
  std::string out = fragment.text;
  for (const auto& s : fragment.segments) {
    // A segment without a detail prints "-", so the fields keep their places in the string.
    out += fmt::format("|{} {} {}-{} {}-{}", s.kind, s.detail.value_or("-"), s.authored_start, s.authored_end,
                       s.generated_start, s.generated_end);
  }
  return out;
}

// Lowers the value of message `m` of a catalog "app/en.ftl" holding `source`, every message of
// it selected from that catalog; a lowered text must parse as a bundle entry.
std::string lower(std::vector<CatalogInput> catalogs, const TextMap& types, const OutputKey& key = {"m", std::nullopt}) {
  // References are resolved against this selection: leaving an attribute out would turn a
  // reference to it into I18N_INTERNAL_GRAPH. The value key is added even for a message that has
  // attributes alone.
  SelectedOutputs outputs;
  for (const auto& [id, message] : catalogs[0].parsed->messages) {
    outputs.emplace(OutputKey{id, std::nullopt}, 0);
    for (const auto& attribute : message.attributes) {
      outputs.emplace(OutputKey{id, std::string(attribute.id.name.text())}, 0);
    }
  }
  const LoweringContext context{key, catalogs, 0, "en", outputs, types};
  // The message must have a value, because it is dereferenced below. An attribute in the key
  // reaches the context but does not change which pattern is lowered.
  const fluent::Message& m = lowering_fixture::message(catalogs[0], key.message_id);
  auto lowered = catalog_lowering::lower_pattern(*m.value, context);
  // Return before the parse check: a diagnostic is not Fluent text, and its JSON is what the
  // refusal cases compare.
  if (!lowered) return lowering_fixture::diagnostic_or(lowered);
  lowering_fixture::expect_value_parses(lowered->text);
  return describe(*lowered);
}

// Straight from the Fluent parser: some refusals are for trees only a link unit could carry.
std::string lower(std::string_view source, const TextMap& types) {
  return lower(std::vector<CatalogInput>{lowering_fixture::unchecked_catalog("app/en.ftl", source)}, types);
}

// Located on line 1 of the catalog.
std::string located(std::string_view code, std::string_view message, int start, int end, int column) {
  return lowering_fixture::located(code, message, start, end, 1, column);
}

using lowering_fixture::unlocated;

// The expected string is either the describe() form or a diagnostic's JSON. Quotes inside a
// diagnostic message therefore appear escaped, even where the case uses a raw string.
struct Case {
  std::string_view source;
  TextMap types;
  std::string expected;
};

class LowerPattern : public testing::TestWithParam<Case> {};

TEST_P(LowerPattern, TextSegmentsOrDiagnostic) {
  EXPECT_EQ(lower(GetParam().source, GetParam().types), GetParam().expected) << GetParam().source;
}

const TextMap kStr{{"name", "str"}};

// Types str and scalar both become NELVO_TEXT with a scalar segment, Slot becomes SLOT, and a bare
// int or datetime is refused because it needs a formatter. In the first case $name starts at byte
// 12 of the source; in the result "Hello { " takes 8 bytes and the 17-byte call ends at 25.
// Columns are one-based, so offset 6 is reported as column 7. A placeable inside a placeable keeps
// its braces, and its variable is held to the same rules.
INSTANTIATE_TEST_SUITE_P(
    Variables, LowerPattern,
    testing::Values(
        Case{"m = Hello { $name }!", kStr, "Hello { NELVO_TEXT($name) }!|scalar name 12-17 8-25"},
        Case{"m = { $name }", {{"name", "scalar"}}, "{ NELVO_TEXT($name) }|scalar name 6-11 2-19"},
        Case{"m = {$icon}", {{"icon", "Slot"}}, "{ SLOT($icon) }|slot icon 5-10 2-13"},
        Case{"m = { $count }", {{"count", "int"}},
             located("I18N_FORMAT_REQUIRED", "$count has type int and must use NUMBER or DATETIME", 6, 12, 7)},
        Case{"m = { $when }", {{"when", "datetime"}},
             located("I18N_FORMAT_REQUIRED", "$when has type datetime and must use NUMBER or DATETIME", 6, 11, 7)},
        Case{"m = { $gone }", {}, unlocated("I18N_INTERNAL_CONTRACT", "no source type for $gone")},
        Case{"m = a { { $name } } b", kStr, "a { { NELVO_TEXT($name) } } b|scalar name 10-15 6-23"},
        Case{"m = { { $n } }", {{"n", "int"}},
             located("I18N_FORMAT_REQUIRED", "$n has type int and must use NUMBER or DATETIME", 8, 10, 9)}));

INSTANTIATE_TEST_SUITE_P(
    Literals, LowerPattern,
    testing::Values(Case{R"(m = { "a\"b" } { -5.50 })", {}, R"({ "a\"b" } { -5.50 })"},
                    Case{R"(m = { "" })", {}, R"({ "" })"},
                    Case{R"(m = x { "\u2067" })", {},
                         located("I18N_BIDI_CONTROL_CATALOG",
                                 "decoded Fluent string contains a prohibited bidi-control character", 8, 16, 9)},
                    Case{R"(m = { "\\u2067" })", {}, R"({ "\\u2067" })"}));

// NUMBER takes the Decimal and int entries and DATETIME the datetime one; str and Slot are here to
// be refused.
const TextMap kNumbers{{"count", "Decimal"}, {"n", "int"}, {"when", "datetime"}, {"name", "str"}, {"icon", "Slot"}};

INSTANTIATE_TEST_SUITE_P(
    Functions, LowerPattern,
    testing::Values(
        Case{R"(m = { NUMBER( $count ,profile :  "compact" ) })", kNumbers,
             R"({ NUMBER($count, profile: "compact") }|number compact 6-44 2-36)"},
        Case{"m = { NUMBER\n    ($n, profile: \"a_B-9\") }", kNumbers,
             R"({ NUMBER($n, profile: "a_B-9") }|number a_B-9 6-39 2-30)"},
        Case{R"(m = { DATETIME($when, profile: "short") })", kNumbers,
             R"({ DATETIME($when, profile: "short") }|datetime short 6-39 2-35)"},
        Case{R"(m = { NUMBERS($n, profile: "p") })", kNumbers,
             located("I18N_FUNCTION_UNSUPPORTED", R"(authored function \"NUMBERS\" is not supported)", 6, 31, 7)},
        Case{R"(m = { PLATFORM() })", kNumbers,
             located("I18N_FUNCTION_UNSUPPORTED", R"(authored function \"PLATFORM\" is not supported)", 6, 16, 7)},
        Case{R"(m = { NUMBER(5, profile: "p") })", kNumbers,
             located("I18N_FORMAT_OPERAND", "NUMBER requires exactly one variable operand", 6, 29, 7)},
        Case{R"(m = { NUMBER($n, $count, profile: "p") })", kNumbers,
             located("I18N_FORMAT_OPERAND", "NUMBER requires exactly one variable operand", 6, 38, 7)},
        Case{R"(m = { DATETIME(profile: "p") })", kNumbers,
             located("I18N_FORMAT_OPERAND", "DATETIME requires exactly one variable operand", 6, 28, 7)},
        Case{R"(m = { NUMBER($name, profile: "p") })", kNumbers,
             located("I18N_FORMAT_TYPE", "NUMBER cannot format $name with type str", 6, 33, 7)},
        Case{R"(m = { NUMBER($icon, profile: "p") })", kNumbers,
             located("I18N_FORMAT_TYPE", "NUMBER cannot format $icon with type Slot", 6, 33, 7)},
        Case{R"(m = { DATETIME($n, profile: "p") })", kNumbers,
             located("I18N_FORMAT_TYPE", "DATETIME cannot format $n with type int", 6, 32, 7)},
        Case{R"(m = { NUMBER($count) })", kNumbers,
             located("I18N_FORMAT_PROFILE", "NUMBER requires one literal profile and no other options", 6, 20, 7)},
        Case{R"(m = { NUMBER($count, profile: "p", style: "x") })", kNumbers,
             located("I18N_FORMAT_PROFILE", "NUMBER requires one literal profile and no other options", 6, 46, 7)},
        Case{R"(m = { NUMBER($count, style: "p") })", kNumbers,
             located("I18N_FORMAT_PROFILE", "NUMBER requires a literal profile", 6, 32, 7)},
        Case{R"(m = { NUMBER($count, profile: 5) })", kNumbers,
             located("I18N_FORMAT_PROFILE", "NUMBER profile must be a string literal", 6, 32, 7)},
        Case{R"(m = { NUMBER($count, profile: "") })", kNumbers,
             located("I18N_FORMAT_PROFILE", R"(invalid formatter profile \"\")", 6, 33, 7)},
        Case{R"(m = { NUMBER($count, profile: "a.b") })", kNumbers,
             located("I18N_FORMAT_PROFILE", R"(invalid formatter profile \"a.b\")", 6, 36, 7)},
        Case{"m = { NUMBER($count, profile: \"caf\xC3\xA9\") }", kNumbers,
             located("I18N_FORMAT_PROFILE", "invalid formatter profile \\\"caf\xC3\xA9\\\"", 6, 38, 7)},
        Case{R"(m = { NUMBER($count, profile: "a\u0041") })", kNumbers,
             located("I18N_FORMAT_PROFILE", R"(invalid formatter profile \"a\\\\u0041\")", 6, 40, 7)}));

TEST(LowerPattern, TermAttributesAndArgumentsAreRefused) {
  const auto refused = [](int end) {
    return lowering_fixture::located("I18N_PHASE0_SUBSET_EXPRESSION",
                                     "term attributes and term arguments are outside this compiler slice", 17, end, 2,
                                     7);
  };
  EXPECT_EQ(lower("-brand = B\nm = { -brand(case: \"x\") }", {}), refused(34));
  // Empty parentheses already count as term arguments, though they pass nothing.
  EXPECT_EQ(lower("-brand = B\nm = { -brand() }", {}), refused(25));
  // The parser takes a term attribute only as a selector; a link unit's tree may hold one anywhere.
  CatalogInput input = lowering_fixture::unchecked_catalog("app/en.ftl", "-brand = B\nm = { -brand.short ->\n *[a] b\n}");
  // Edit a copy of the parsed catalog and hang it back on the input, so the tree the fixture built
  // stays as it was.
  auto parsed = std::make_shared<catalog_records::ParsedCatalog>(*input.parsed);
  auto& pattern = *parsed->messages.at("m").value;
  // This reference points into elements[0], the element that is about to be replaced.
  const auto& select = std::get<fluent::SelectExpression>(*std::get<fluent::Placeable>(pattern.elements[0]).expression);
  // Copy the selector out first: the assignment below destroys the select expression it lives in.
  fluent::InlineExpression selector = select.selector;
  // The moved node keeps the span it was parsed with, so the diagnostic still covers bytes 17 to
  // 29, the text "-brand.short".
  pattern.elements[0] = fluent::Placeable{fluent::Expression{std::move(selector)}};
  // This has to come before the input is copied into the vector, or the unedited tree would be
  // lowered.
  input.parsed = parsed;
  EXPECT_EQ(lower(std::vector<CatalogInput>{input}, {}), refused(29));
}

TEST(LowerPattern, LocatedDiagnosticsCountLinesAndCharacters) {
  EXPECT_EQ(lower("x = 1\nm = \xC3\xA9\xC3\xA9 { $n }", {{"n", "int"}}),
            lowering_fixture::located("I18N_FORMAT_REQUIRED", "$n has type int and must use NUMBER or DATETIME", 17,
                                      19, 2, 10));
}

TEST(LowerPattern, ReferencesNameInternalIdentifiers) {
  // The sources of all three segments lie on the first line, while their targets come after it:
  // the order of definitions does not matter.
  std::vector<CatalogInput> catalogs{catalog("app/en.ftl", "m = { other.title } { -brand } { other }\n"
                                                           "other = O\n    .title = T\n-brand = B\n")};
  const std::string attribute_id =
      catalog_lowering::message_internal_id("en", {"other", "title"}, catalogs[0]);
  const std::string value_id = catalog_lowering::message_internal_id("en", {"other", std::nullopt}, catalogs[0]);
  const std::string term_id = catalog_lowering::term_internal_id("en", "brand", catalogs[0]);
  // The fixed generated positions rest on the identifier lengths, 26 bytes for either message
  // identifier and 31 for the term. The first runs from 2 to 28, the five bytes " } { " put the
  // second at 33 to 64, and five more put the third at 69 to 95. A change in the form of the
  // identifiers moves these numbers.
  EXPECT_EQ(lower(catalogs, {}),
            fmt::format("{{ {} }} {{ {} }} {{ {} }}|public-reference other.title 6-17 2-28"
                        "|private-term -brand 22-28 33-64|public-reference other 33-38 69-95",
                        attribute_id, term_id, value_id));
}

TEST(LowerPattern, AReferenceOutsideTheSelectedOutputsIsAnInternalError) {
  // Message other exists but has no label attribute, so the selection that lower() builds holds no
  // key for other.label. The error carries no position, unlike a refusal of authored syntax.
  std::vector<CatalogInput> catalogs{catalog("app/en.ftl", "m = { other.label }\nother = O\n")};
  EXPECT_EQ(lower(catalogs, {}), unlocated("I18N_INTERNAL_GRAPH", R"(linked graph omitted public reference \"other.label\")"));
}

TEST(LowerPattern, TextWithABidiControlIsRefusedAtTheTextElement) {
  // The string is split after \x8F because a hex escape takes as many hex digits as follow, and b
  // is one. The text element starts right after the closing brace at byte 13 and holds a space, a,
  // the three-byte control and b, which ends it at 19. The whole element is reported, not the
  // control alone.
  std::vector<CatalogInput> catalogs{
      lowering_fixture::unchecked_catalog("app/en.ftl", "m = { $name } a\xE2\x80\x8F" "b\n")};
  EXPECT_EQ(lower(catalogs, kStr),
            located("I18N_BIDI_CONTROL_CATALOG", "decoded catalog text contains a prohibited bidi-control character", 13,
                    19, 14));
}

TEST(LowerPattern, ATermIsLoweredUnderTheOutputBeingLinked) {
  // Diagnostics of a term's pattern carry the identifier of the output whose closure it serves.
  std::vector<CatalogInput> catalogs{catalog("app/en.ftl", "-brand = { NUMBER($n) }\nm = x\n")};
  // An empty selection is enough, since the term's pattern refers to no message.
  SelectedOutputs outputs;
  const OutputKey key{"m", std::nullopt};
  const TextMap types{{"n", "int"}};
  const LoweringContext context{key, catalogs, 0, "en", outputs, types};
  // lower() cannot be used here: it lowers a message's value, and this pattern belongs to a term.
  // The key still names m.
  auto lowered = catalog_lowering::lower_pattern(catalogs[0].parsed->terms.at("brand").value, context);
  EXPECT_EQ(lowering_fixture::diagnostic_or(lowered),
            located("I18N_FORMAT_PROFILE", "NUMBER requires one literal profile and no other options", 11, 21, 12));
}

}  // namespace

namespace {

// Gives "ok" when the scan finds nothing, otherwise the JSON of the first diagnostic.
std::string compiled_bidi(std::string_view source) {
  const CatalogInput input = lowering_fixture::unchecked_catalog("app/en.ftl", source);
  return lowering_fixture::diagnostic_or(
      catalog_lowering::check_compiled_text_bidi(*lowering_fixture::message(input, "m").value, input, "m"));
}

TEST(CompiledTextBidi, TextFirstVariantsInOrderThenLiterals) {
  const std::string rlm = "\xE2\x80\x8F";
  const auto at = [](std::string_view message, int start, int end, int line, int column) {
    return lowering_fixture::located("I18N_BIDI_CONTROL_CATALOG", message, start, end, line, column);
  };
  // The two messages tell which pass found the control: one scans text elements, the other decoded
  // string literals.
  const std::string text = "compiled Fluent text contains a prohibited bidi-control character";
  const std::string literal = "decoded Fluent string contains a prohibited bidi-control character";
  EXPECT_EQ(compiled_bidi("m = plain { \"x\" }"), "ok");
  // The letter a takes byte 4 and the control bytes 5 to 7, so the element spans 4 to 8.
  EXPECT_EQ(compiled_bidi("m = a" + rlm), at(text, 4, 8, 1, 5));
  // A literal earlier in the pattern waits for the text check of the whole pattern.
  EXPECT_EQ(compiled_bidi("m = { \"\\u200F\" } a" + rlm), at(text, 16, 21, 1, 17));
  // With no control in the text, the earlier literal is reached. The source spells it as an
  // escape, so it is found by decoding.
  EXPECT_EQ(compiled_bidi("m = { \"\\u200F\" } a"), at(literal, 6, 14, 1, 7));
  // A variant's own literals are checked with the variant, before later text of the pattern.
  EXPECT_EQ(compiled_bidi("m = { $n ->\n   *[a] { \"\\u200F\" }\n} b" + rlm), at(literal, 22, 30, 2, 11));
  EXPECT_EQ(compiled_bidi("m = { $n ->\n    [a] x\n   *[b] y" + rlm + "\n}"), at(text, 30, 34, 3, 9));
}

}  // namespace
