/*
 * Exercises the lowering of select expressions: the call that replaces a numeric selector, the
 * rewritten variant keys, and the order in which refusals are reported. lower_selectors parses a
 * source, lowers message m and returns text and segments apart, because several tests compute the
 * expected positions from the returned text. exact() rebuilds the hashed name that stands for an
 * exact numeric key, so expected strings need no fixed digests. A table of refused sources then
 * goes through the checks, and the last two tests cover an edited tree and the helpers for exact
 * values.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <string>
#include <vector>

#include "catalog_lowering/pattern_lowering.h"
#include "i18n_common/sha256.h"
#include "lowering_fixture.h"

namespace {

using catalog_lowering::ExactMapping;
using catalog_lowering::LoweringContext;
using catalog_lowering::SelectedOutputs;
using lowering_fixture::CatalogInput;
using lowering_fixture::OutputKey;
using compiled_artifact::TextMap;

// The input must be the canonical spelling of the number: "1.50" and "1.5" hash to different
// names.
std::string exact(std::string_view value) { return "exact-" + i18n_common::sha256_hex(value); }

struct Lowered {
  std::string text;
  std::string segments;  // "kind detail authored generated;" each
};

// Lowers the value of message m of `source`; a diagnostic comes back as its JSON in `text`.
Lowered lower_selectors(std::string_view source, const TextMap& types) {
  std::vector<CatalogInput> catalogs{lowering_fixture::unchecked_catalog("app/en.ftl", source)};
  // Left empty because no pattern lowered here needs a message reference resolved; a source that
  // did would fail with I18N_INTERNAL_GRAPH unless its target were added.
  SelectedOutputs outputs;
  const OutputKey key{"m", std::nullopt};
  const LoweringContext context{key, catalogs, 0, "en", outputs, types};
  auto lowered = catalog_lowering::lower_pattern(*lowering_fixture::message(catalogs[0], "m").value, context);
  // A refusal leaves segments empty and skips the parse check, which applies to Fluent text alone.
  if (!lowered) return {lowering_fixture::diagnostic_or(lowered), ""};
  lowering_fixture::expect_value_parses(lowered->text);
  Lowered result{lowered->text, ""};
  for (const auto& s : lowered->segments) {
    result.segments += fmt::format("{} {} {}-{} {}-{};", s.kind, s.detail.value_or("-"), s.authored_start,
                                   s.authored_end, s.generated_start, s.generated_end);
  }
  return result;
}

using lowering_fixture::located;

// The types cover each branch of the selector checks: int and Decimal select by plural category,
// str by its own keys, and scalar, datetime and Slot are refused as selectors. A name left out,
// such as $untyped, is refused as well.
const TextMap kTypes{{"n", "int"}, {"d", "Decimal"}, {"g", "str"}, {"s", "scalar"}, {"t", "datetime"},
                     {"icon", "Slot"}, {"name", "str"}};

TEST(SelectExpression, CardinalWithAnExactKey) {
  const Lowered lowered = lower_selectors("m = { $n ->\n    [0] none\n    [one] one\n   *[other] { $n }\n}", kTypes);
  // The default variant's value would need NUMBER: the bare int fails after the key checks.
  EXPECT_EQ(lowered.text, located("I18N_FORMAT_REQUIRED", "$n has type int and must use NUMBER or DATETIME", 53, 55,
                                  4, 15));
  const Lowered ok = lower_selectors("m = { $n ->\n    [0] none\n    [one] one\n   *[other] { $name }\n}", kTypes);
  // The key [0] turns into the hashed name, and the exact option pairs the value with that same
  // name. Both must be built from one canonical string, or the option would name a variant that
  // does not exist.
  const std::string call = fmt::format("NELVO_PLURAL($n, exact: \"0:{}\")", exact("0"));
  EXPECT_EQ(ok.text, fmt::format("{{ {} ->\n    [{}] none\n    [one] one\n    *[other] {{ NELVO_TEXT($name) }}\n }}",
                                 call, exact("0")));
  // The position is searched for, not written out, because the digests before it make the text
  // long. NELVO_TEXT($name) is 17 bytes.
  const std::size_t value_start = ok.text.find("NELVO_TEXT");
  // The selector's segment comes before those of the variants, and its detail lists the exact
  // values.
  EXPECT_EQ(ok.segments, fmt::format("plural-selector 0 6-8 2-{};scalar name 53-58 {}-{};", 2 + call.size(),
                                     value_start, value_start + 17));
}

TEST(SelectExpression, OrdinalWithoutExactKeys) {
  // The type option of the authored call becomes mode in the lowered one. Without exact keys there
  // is no exact option, and the segment's detail is absent, printed as "-".
  const Lowered lowered = lower_selectors("m = { NUMBER($d, type: \"ordinal\") ->\n    [two] 2nd\n   *[other] nth\n}", kTypes);
  EXPECT_EQ(lowered.text, "{ NELVO_PLURAL($d, mode: \"ordinal\") ->\n    [two] 2nd\n    *[other] nth\n }");
  EXPECT_EQ(lowered.segments, "ordinal-selector - 6-33 2-35;");
}

TEST(SelectExpression, ExactKeysAreCanonicalised) {
  // Trailing zeros and the sign of zero are dropped before hashing: 1.50 becomes 1.5 and -0.0
  // becomes 0. The values stay in variant order, here 1.5 before 0, and are not sorted.
  const Lowered lowered = lower_selectors("m = { $d ->\n    [1.50] a\n    [-0.0] b\n   *[few] c\n}", kTypes);
  const std::string call =
      fmt::format("NELVO_PLURAL($d, exact: \"1.5:{},0:{}\")", exact("1.5"), exact("0"));
  EXPECT_EQ(lowered.text,
            fmt::format("{{ {} ->\n    [{}] a\n    [{}] b\n    *[few] c\n }}", call, exact("1.5"), exact("0")));
  EXPECT_EQ(lowered.segments, fmt::format("plural-selector 1.5,0 6-8 2-{};", 2 + call.size()));
}

TEST(SelectExpression, StringSelectorKeepsItsKeys) {
  // A string selector stays a bare variable with its keys untouched, so it yields no segment of
  // its own; the one segment belongs to $name inside the variant.
  const Lowered lowered = lower_selectors("m = { $g ->\n    [masculine] { $name } he\n   *[other] they\n}", kTypes);
  EXPECT_EQ(lowered.text, "{ $g ->\n    [masculine] { NELVO_TEXT($name) } he\n    *[other] they\n }");
  EXPECT_EQ(lowered.segments, "scalar name 30-35 26-43;");
}

TEST(SelectExpression, MultiLineVariantValues) {
  // A value of several lines starts on a new line below its key, with each line indented by four
  // spaces. Fluent strips the common indent of the lines after the key's own line; were x left
  // beside [b], the line of y would set that indent alone and lose its two extra spaces.
  const Lowered lowered = lower_selectors("m = { $g ->\n    [a] one\n        two\n   *[b]\n      x\n        y\n}", kTypes);
  EXPECT_EQ(lowered.text, "{ $g ->\n    [a] \n    one\n    two\n    *[b] \n    x\n      y\n }");
  // Parsing the lowered text again shows that the values survive: the first variant loses its
  // whole indent, the second keeps y two spaces deeper than x.
  const fluent::Pattern runtime = lowering_fixture::expect_value_parses(lowered.text);
  const auto& select = std::get<fluent::SelectExpression>(*std::get<fluent::Placeable>(runtime.elements[0]).expression);
  EXPECT_EQ(lowering_fixture::pattern_shape(select.variants[0].value), "one\ntwo");
  EXPECT_EQ(lowering_fixture::pattern_shape(select.variants[1].value), "x\n  y");
}

TEST(SelectExpression, NestedSelectsShiftTheirSegments) {
  // The inner select is part of a variant's value, so its segments must be moved by the place
  // where that value lands in the outer text. NELVO_PLURAL and NELVO_TEXT occur once each, which
  // makes the searches below exact. NELVO_PLURAL($n) is 16 bytes long.
  const Lowered lowered =
      lower_selectors("m = { $g ->\n    [a] { $n ->\n        [one] { $name }\n       *[other] b\n    }\n   *[b] c\n}", kTypes);
  const std::size_t scalar = lowered.text.find("NELVO_TEXT");
  const std::size_t plural = lowered.text.find("NELVO_PLURAL");
  EXPECT_EQ(lowered.segments, fmt::format("plural-selector - 22-24 {}-{};scalar name 44-49 {}-{};", plural,
                                          plural + 16, scalar, scalar + 17));
}

// A source that must not lower, with the JSON of the one diagnostic it gives.
struct RefusedCase {
  std::string_view source;
  std::string expected;
};

class RefusedSelect : public testing::TestWithParam<RefusedCase> {};

// Several sources break more than one rule, so a case pins the order of the checks as well as the
// wording. Reordering checks in the lowering code shows up here as a different diagnostic.
TEST_P(RefusedSelect, ReportsTheFirstFailingCheck) {
  EXPECT_EQ(lower_selectors(GetParam().source, kTypes).text, GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedSelect,
    testing::Values(
        // Repeated identifier keys come first, whatever the selector.
        RefusedCase{"m = { $icon ->\n    [one] a\n    [one] b\n   *[other] c\n}",
                    located("I18N_SELECTOR_VARIANT_DUPLICATE",
                            R"(selector variant \"one\" is declared more than once)", 32, 35, 3, 6)},
        RefusedCase{"m = { $g ->\n    [x] a\n   *[x] b\n}",
                    located("I18N_SELECTOR_VARIANT_DUPLICATE", R"(selector variant \"x\" is declared more than once)",
                            27, 28, 3, 6)},
        RefusedCase{"m = { NUMBER($n) ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_UNSUPPORTED",
                            R"(NUMBER selector must use the literal option type: \"ordinal\")", 6, 16, 1, 7)},
        RefusedCase{"m = { NUMBER($n, type: \"cardinal\") ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_UNSUPPORTED",
                            R"(NUMBER selector must use the literal option type: \"ordinal\")", 6, 34, 1, 7)},
        RefusedCase{"m = { NUMBER(5, type: \"ordinal\") ->\n   *[other] a\n}",
                    located("I18N_ORDINAL_SELECTOR", "ordinal selector requires exactly one variable", 6, 32, 1, 7)},
        RefusedCase{"m = { -term.attr ->\n   *[other] a\n}\n-term = t",
                    located("I18N_SELECTOR_UNSUPPORTED",
                            R"(selector must be a numeric variable or NUMBER($value, type: \"ordinal\"))", 6, 16, 1,
                            7)},
        RefusedCase{"m = { OTHER($n) ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_UNSUPPORTED",
                            R"(selector must be a numeric variable or NUMBER($value, type: \"ordinal\"))", 6, 15, 1,
                            7)},
        RefusedCase{"m = { \"lit\" ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_UNSUPPORTED",
                            R"(selector must be a numeric variable or NUMBER($value, type: \"ordinal\"))", 6, 11, 1,
                            7)},
        RefusedCase{"m = { $s ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_TYPE", "selector $s must have type int or Decimal", 6, 8, 1, 7)},
        RefusedCase{"m = { $t ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_TYPE", "selector $t must have type int or Decimal", 6, 8, 1, 7)},
        RefusedCase{"m = { $icon ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_TYPE", "selector $icon must have type int or Decimal", 6, 11, 1, 7)},
        RefusedCase{"m = { $untyped ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_TYPE", "selector $untyped must have type int or Decimal", 6, 14, 1, 7)},
        RefusedCase{"m = { NUMBER($g, type: \"ordinal\") ->\n   *[other] a\n}",
                    located("I18N_SELECTOR_TYPE", "selector $g must have type int or Decimal", 6, 33, 1, 7)},
        RefusedCase{"m = { $g ->\n    [1] a\n   *[other] b\n}",
                    located("I18N_STRING_SELECTOR_NUMBER_VARIANT", "string selector $g cannot use numeric variants", 6,
                            8, 1, 7)},
        RefusedCase{"m = { $n ->\n    [01] a\n   *[other] b\n}",
                    located("I18N_EXACT_SELECTOR_VALUE", R"(exact selector value \"01\" is not canonical numeric input)",
                            17, 19, 2, 6)},
        RefusedCase{"m = { $n ->\n    [1] a\n    [1.0] b\n   *[other] c\n}",
                    located("I18N_EXACT_SELECTOR_DUPLICATE", R"(exact selector value \"1\" is declared more than once)",
                            27, 30, 3, 6)},
        RefusedCase{"m = { $n ->\n    [-0] a\n    [0] b\n   *[other] c\n}",
                    located("I18N_EXACT_SELECTOR_DUPLICATE", R"(exact selector value \"0\" is declared more than once)",
                            28, 29, 3, 6)},
        // The first fault in variant order is reported, a repeat or a value that is not canonical.
        RefusedCase{"m = { $n ->\n    [1] a\n    [1] b\n    [01] c\n   *[other] d\n}",
                    located("I18N_EXACT_SELECTOR_DUPLICATE", R"(exact selector value \"1\" is declared more than once)",
                            27, 28, 3, 6)},
        RefusedCase{"m = { $n ->\n    [1] a\n    [01] b\n    [1] c\n   *[other] d\n}",
                    located("I18N_EXACT_SELECTOR_VALUE", R"(exact selector value \"01\" is not canonical numeric input)",
                            27, 29, 3, 6)},
        // Exact values are checked before plural categories.
        RefusedCase{"m = { $n ->\n    [dual] a\n    [01] b\n   *[other] c\n}",
                    located("I18N_EXACT_SELECTOR_VALUE", R"(exact selector value \"01\" is not canonical numeric input)",
                            30, 32, 3, 6)},
        RefusedCase{"m = { $n ->\n    [dual] a\n   *[other] c\n}",
                    located("I18N_SELECTOR_VARIANT", R"(unsupported plural category \"dual\")", 17, 21, 2, 6)}));

TEST(SelectExpression, AMessageReferenceSelectorIsRefused) {
  // The parser refuses it; a link unit's tree may hold it.
  CatalogInput input = lowering_fixture::unchecked_catalog("app/en.ftl", "m = { $other ->\n   *[other] a\n}");
  // The edit goes into a copy of the parsed catalog, which then replaces the one in the input.
  auto parsed = std::make_shared<catalog_records::ParsedCatalog>(*input.parsed);
  auto& select = std::get<fluent::SelectExpression>(
      *std::get<fluent::Placeable>(parsed->messages.at("m").value->elements[0]).expression);
  const auto& variable = std::get<fluent::VariableReference>(select.selector);
  // The new reference is built, with its copy of the identifier, before the assignment replaces
  // the selector that variable points into.
  select.selector = fluent::MessageReference{variable.id, std::nullopt};
  // The vector below copies the input, so the edited tree must be in place by now.
  input.parsed = parsed;
  std::vector<CatalogInput> catalogs{input};
  SelectedOutputs outputs;
  const OutputKey key{"m", std::nullopt};
  const LoweringContext context{key, catalogs, 0, "en", outputs, kTypes};
  // lower_selectors would parse from source again and lose the edit, so the context is built by
  // hand.
  auto lowered = catalog_lowering::lower_pattern(*parsed->messages.at("m").value, context);
  // The span comes from the identifier, which leaves out the dollar sign: 7 to 12, where the
  // variable itself began at 6.
  EXPECT_EQ(lowering_fixture::diagnostic_or(lowered),
            located("I18N_SELECTOR_UNSUPPORTED",
                    R"(selector must be a numeric variable or NUMBER($value, type: \"ordinal\"))", 7, 12, 1, 8));
}

TEST(ExactMapping, DetailAndNames) {
  const std::string text = "call(0:exact-a,1.5:exact-b";
  // Entries are an offset and a length into the text: "call(" takes 5 bytes, so 0 is {5, 1}, and
  // 1.5 starts after the comma at 15 with length 3.
  const ExactMapping mapping{{5, 1}, {15, 3}};
  EXPECT_EQ(catalog_lowering::exact_values_detail(text, mapping), "0,1.5");
  EXPECT_EQ(catalog_lowering::exact_values_detail(text, {}), "");
  // The buffer already holds a prefix, to show that the name is appended and nothing is
  // overwritten.
  std::string name = "1.5:";
  catalog_lowering::append_exact_variant_name(name, "1.5");
  EXPECT_EQ(name, "1.5:" + exact("1.5"));
  // The prefix "exact-" has 6 characters and a SHA-256 digest in hex has 64, so the constant has
  // to be 70.
  EXPECT_EQ(exact("1.5").size(), catalog_lowering::kExactVariantNameSize);
}

}  // namespace
