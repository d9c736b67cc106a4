/*
 * Checks how the variables a message output needs are inferred from its own pattern and from the
 * messages and terms it refers to. Most tests build a graph from Fluent text, infer one output
 * through a helper with an empty stack and memo, and compare the whole interface or the first
 * diagnostic. Others pass their own stack to probe the cycle check, merge entries by hand, or run
 * the pattern collectors that find references and variables. Two long chains guard against
 * repeated work and deep recursion.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "graph_fixtures.h"

namespace {

using namespace graph_fixtures;
using compiled_artifact::ParameterDeclarationMetadata;
using compiled_artifact::ParameterMetadata;
using translation_graph::InterfaceMemo;
using translation_graph::OutputKey;
using translation_graph::ReferenceStack;
using translation_graph::SourceInterface;
using translation_graph::TranslationGraph;

// Gives each inference a fresh stack and memo, so one call cannot affect the next. The interface
// is copied out because the memo ends with this function. On success the stack must be empty
// again: an entry left behind would later look like a cycle.
translation_graph::Result<SourceInterface> infer(const TranslationGraph& graph, const OutputKey& key) {
  ReferenceStack stack;
  InterfaceMemo memo;
  auto interface = translation_graph::infer_source_interface(graph, key, stack, memo);
  if (!interface) return std::unexpected(interface.error());
  EXPECT_TRUE(stack.empty());
  return **interface;
}

const std::vector<PackageSpec> kApp = {{"app", "en", {}}};

TEST(MessageInterfaces, DeclaredVariableCarriesItsCommentLine) {
  const std::string source = "# Greets.\n# @param {str} $name - Who is greeted \nhello = Hi { $name }\n";
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", source}});
  const SourceInterface expected = {
      {"name", {"str", true, {{"en.ftl", 12, 48, 2, 3, "Who is greeted", true}}}}};
  const auto interface = infer(graph, {"hello", std::nullopt});
  ASSERT_TRUE(interface.has_value()) << interface.error().message;
  EXPECT_EQ(*interface, expected);
}

TEST(MessageInterfaces, UndeclaredVariableFollowsThePolicy) {
  const std::string source = "intro = x\nhello = Hi { $name } and { $name }\n    .title = { $name }\n";
  const std::uint64_t first = offset_of(source, "$name", 1);
  for (auto policy : {MissingParamPolicy::warning, MissingParamPolicy::ignore}) {
    const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", source, "app", 0, policy}});
    const SourceInterface expected = {{"name", {"scalar", true, {{"en.ftl", first, first + 4, 2, 15, {}, false}}}}};
    EXPECT_EQ(infer(graph, {"hello", std::nullopt}), expected);
    // An attribute output finds the first reference in the value first.
    EXPECT_EQ(infer(graph, {"hello", "title"}), expected);
  }
  // Under the error policy the diagnostic points at the message's identifier, bytes 10 to 15, and
  // not at the variable.
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", source, "app", 0, MissingParamPolicy::error}});
  EXPECT_EQ(infer(graph, {"hello", std::nullopt}).error(),
            located("I18N_PARAM_MISSING", "message \"hello\" uses $name without an @param declaration", "en.ftl", 10,
                    15, 2, 1, "hello"));
}

// Both variables are declared on one message, but the title needs $title alone. $count is not
// reported as unused, although this output does not use it, because the message's value does. The
// first comment line takes 22 bytes, so the second declaration starts at 24.
TEST(MessageInterfaces, AttributeOutputSeesOnlyItsOwnPattern) {
  const std::string source =
      "# @param {int} $count\n# @param {str} $title\nm = { $count } items\n    .title = { $title }\n";
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", source}});
  const auto interface = infer(graph, {"m", "title"});
  ASSERT_TRUE(interface.has_value()) << interface.error().message;
  ASSERT_EQ(interface->size(), 1u);
  EXPECT_EQ(interface->at("title").type_name, "str");
  EXPECT_EQ(interface->at("title").declarations.at(0).start, 24u);
}

// The error is compared whole, location included, so an edit to the source text that shifts bytes
// or lines means new numbers in the expected diagnostic.
struct FailureCase {
  std::string name;
  std::string source;
  OutputKey key;
  I18nDiagnostic error;
  MissingParamPolicy policy = MissingParamPolicy::warning;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class InterfaceFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InterfaceFailures, EndWithTheFirstDiagnostic) {
  const FailureCase& c = GetParam();
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", c.source, "app", 0, c.policy}});
  EXPECT_EQ(infer(graph, c.key).error(), c.error);
}

// Located errors point at the identifier of the message being inferred, not at the variable or
// reference that caused them: in declared_types_conflict the comment takes 18 bytes, so "a" is
// 18..19. A cycle names the output met a second time, not the starting one: from x the walk goes
// a, b, a and reports "a". A cycle closed by a term has its own wording. In scalar_is_not_str the
// undeclared $n is a plain "scalar", which does not give way to the declared str.
INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceFailures,
    ::testing::Values(
        FailureCase{"declared_types_conflict",
                    "# @param {int} $n\na = { $n } { b }\n# @param {Decimal} $n\nb = { $n }\n",
                    {"a", std::nullopt},
                    located("I18N_TRANSITIVE_TYPE_CONFLICT", "$n is inherited as both int and Decimal", "en.ftl", 18,
                            19, 2, 1, "a")},
        FailureCase{"scalar_is_not_str",
                    "a = { $n } { b }\n# @param {str} $n\nb = { $n }\n",
                    {"a", std::nullopt},
                    located("I18N_TRANSITIVE_TYPE_CONFLICT", "$n is inherited as both scalar and str", "en.ftl", 0, 1,
                            1, 1, "a"),
                    MissingParamPolicy::ignore},
        FailureCase{"public_cycle_names_the_first_output",
                    "a = { b }\n    .title = T\nb = { a }\nx = { a }\n",
                    {"x", std::nullopt},
                    diagnostic("I18N_REFERENCE_CYCLE", "public reference cycle reaches \"a\"")},
        FailureCase{"attribute_cycle",
                    "a = A\n    .title = { b }\nb = { a.title }\n",
                    {"a", "title"},
                    diagnostic("I18N_REFERENCE_CYCLE", "public reference cycle reaches \"a.title\"")},
        FailureCase{"term_with_variable_even_when_declared",
                    "# @param {str} $x\na = { $x } { -t }\n-t = { $x }\n",
                    {"a", std::nullopt},
                    located("I18N_UNSUPPORTED_TERM_VARIABLE",
                            "private term -t uses variables; parameterized private terms are not supported yet",
                            "en.ftl", 18, 19, 2, 1, "a")},
        FailureCase{"term_cycle",
                    "m = { -a }\n-a = { -b }\n-b = { -a }\n",
                    {"m", std::nullopt},
                    diagnostic("I18N_REFERENCE_CYCLE", "message/term reference cycle reaches -a")},
        FailureCase{"term_through_message_cycle",
                    "m = { -a }\n-a = { m }\n",
                    {"m", std::nullopt},
                    diagnostic("I18N_REFERENCE_CYCLE", "public reference cycle reaches \"m\"")},
        FailureCase{"missing_term",
                    "intro = x\nm = { -nowhere }\n",
                    {"m", std::nullopt},
                    located("I18N_OWNER_SOURCE_OUTPUT_MISSING", "source message references missing private term -nowhere",
                            "en.ftl", 10, 11, 2, 1, "m")},
        FailureCase{"unknown_message",
                    "m = { ghost }\n",
                    {"m", std::nullopt},
                    diagnostic("I18N_UNKNOWN_PUBLIC_MESSAGE", "message \"ghost\" has no defining package")},
        FailureCase{"missing_attribute",
                    "m = { n.none }\nn = N\n",
                    {"m", std::nullopt},
                    diagnostic("I18N_OWNER_SOURCE_OUTPUT_MISSING", "owner source is missing output \"n.none\"")},
        FailureCase{"unused_declaration",
                    "# @param {str} $gone\nm = M\n",
                    {"m", std::nullopt},
                    located("I18N_PARAM_UNUSED", "source message \"m\" declares unused $gone", "en.ftl", 21, 22, 2, 1,
                            "m")}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The output a reaches $shared by several routes: through b twice, through c, and through -t,
// which refers to c, which itself refers to b. Each declaration still appears once, sorted by
// path, and the entry is not direct because a does not use $shared itself. The two library
// declarations have the same span, 2..31, so the path alone tells them apart.
TEST(MessageInterfaces, InheritedEntriesAreIndirectAndDeclarationsSortedOnce) {
  const std::string main = "a = { $own } { b } { b } { c } { -t }\n-t = { c }\n";
  const std::string lib = "# @param {str} $shared - from b\nb = { $shared }\n";
  const std::string other = "# @param {str} $shared - from c\nc = { $shared } { b }\n";
  const auto graph = make_graph({{"app", "en", {}}, {"lib", "en", {}}},
                                {{"z/app.ftl", "app", "en", main}, {"lib/b.ftl", "lib", "en", lib, "lib"},
                                 {"lib/c.ftl", "lib", "en", other, "other"}});
  const auto interface = infer(graph, {"a", std::nullopt});
  ASSERT_TRUE(interface.has_value()) << interface.error().message;
  const SourceInterface expected = {
      {"own", {"scalar", true, {{"z/app.ftl", 7, 10, 1, 8, {}, false}}}},
      {"shared",
       {"str",
        false,
        {{"lib/b.ftl", 2, 31, 1, 3, "from b", true}, {"lib/c.ftl", 2, 31, 1, 3, "from c", true}}}},
  };
  EXPECT_EQ(*interface, expected);
  // The contract reduces an interface to names and types; declarations and the direct flag drop
  // out.
  EXPECT_EQ(translation_graph::interface_contract(*interface),
            (compiled_artifact::TextMap{{"own", "scalar"}, {"shared", "str"}}));
}

// Using $n itself makes the entry direct even though b brings it in too. The two declarations have
// equal types but stand on different lines, so both are kept.
TEST(MessageInterfaces, DirectWhenTheOutputUsesAnInheritedVariableItself) {
  const auto graph = make_graph(
      kApp, {{"en.ftl", "app", "en", "# @param {int} $n\na = { $n } { b }\n# @param {int} $n\nb = { $n }\n"}});
  const auto interface = infer(graph, {"a", std::nullopt});
  ASSERT_TRUE(interface.has_value()) << interface.error().message;
  EXPECT_TRUE(interface->at("n").direct);
  EXPECT_EQ(interface->at("n").declarations.size(), 2u);
}

// Inference starts from whatever the caller already has on the stack, so reaching one of those
// entries is a cycle even though a, b and -t form none among themselves.
TEST(MessageInterfaces, TheCallersStackTakesPartInTheCycleCheck) {
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", "a = { b }\nb = { -t }\n-t = T\n"}});
  // One memo serves the three calls, so the two that fail must leave nothing in it that would
  // spoil the last.
  InterfaceMemo memo;
  ReferenceStack stack = {OutputKey{"b", std::nullopt}};
  EXPECT_EQ(translation_graph::infer_source_interface(graph, {"a", std::nullopt}, stack, memo).error(),
            diagnostic("I18N_REFERENCE_CYCLE", "public reference cycle reaches \"b\""));
  stack = {translation_graph::TermKey{0, "t"}};
  EXPECT_EQ(translation_graph::infer_source_interface(graph, {"a", std::nullopt}, stack, memo).error(),
            diagnostic("I18N_REFERENCE_CYCLE", "message/term reference cycle reaches -t"));
  // Keys are compared in full. Term t of catalog 1 is not term t of catalog 0, and output b.x is
  // not the value of b, so the inference succeeds and leaves the caller's two entries in place.
  stack = {translation_graph::TermKey{1, "t"}, OutputKey{"b", "x"}};
  ASSERT_TRUE(translation_graph::infer_source_interface(graph, {"a", std::nullopt}, stack, memo).has_value());
  EXPECT_EQ(stack.size(), 2u);
}

// Both catalogs belong to the same package and locale, yet m in a.ftl cannot see the -brand of
// b.ftl.
TEST(MessageInterfaces, TermsAreLookedUpOnlyInTheReferringCatalog) {
  const auto graph = make_graph(kApp, {{"a.ftl", "app", "en", "m = { -brand }\n"},
                                       {"b.ftl", "app", "en", "-brand = B\nn = N\n", "other"}});
  EXPECT_EQ(infer(graph, {"m", std::nullopt}).error(),
            located("I18N_OWNER_SOURCE_OUTPUT_MISSING", "source message references missing private term -brand",
                    "a.ftl", 0, 1, 1, 1, "m"));
  ReferenceStack stack;
  InterfaceMemo memo;
  // Asked for directly with catalog index 1, where it is defined, the term is found. Its text has
  // no variables, so the interface is empty.
  auto term = translation_graph::infer_term_interface(graph, 1, "brand", stack, "n", memo);
  ASSERT_TRUE(term.has_value());
  EXPECT_TRUE((*term)->empty());
}

// Each message references the next twice: without remembered interfaces this is 2^n inferences.
std::string double_reference_chain(int levels) {
  std::string source = "# @param {Decimal} $amount - the total\nm0 = { $amount }\n    .title = { $amount }\n";
  for (int i = 1; i <= levels; ++i) {
    const std::string previous = "m" + std::to_string(i - 1);
    // The first step reads m1 = { m0 } and { m0.title }, with a title of { m0 }, so both outputs
    // of a level lead back to the one before.
    source += "m" + std::to_string(i) + " = { " + previous + " } and { " + previous + ".title }\n    .title = { " +
              previous + " }\n";
  }
  return source;
}

// The time is printed and not asserted, since limits on it would depend on the machine. Inference
// that repeated its work would show as a test that takes far too long.
TEST(MessageInterfaces, DoubleReferenceChainIsLinear) {
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", double_reference_chain(30)}});
  const auto started = std::chrono::steady_clock::now();
  const auto interface = infer(graph, {"m30", std::nullopt});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(interface.has_value()) << interface.error().message;
  EXPECT_EQ(interface->size(), 1u);
  // The variable is used in m0 and merely inherited by m30. Its declaration arrives by a great
  // many routes but is kept once.
  EXPECT_FALSE(interface->at("amount").direct);
  EXPECT_EQ(interface->at("amount").declarations.size(), 1u);
  std::cout << "30-level double-reference chain inferred in "
            << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() << " us\n";
}

// Messages and terms alternate, m0 to -t0 to m1 and so on, so the walk passes 40,001 of them
// before it meets $end, and both kinds of reference must avoid a stack frame per step. The terms
// are accepted because they reach a variable through a message and do not use one themselves.
TEST(MessageInterfaces, DeepChainsNeedNoDeepRecursion) {
  std::string source;
  const int levels = 20000;
  for (int i = 0; i < levels; ++i) source += "m" + std::to_string(i) + " = { -t" + std::to_string(i) + " }\n-t" +
                                              std::to_string(i) + " = { m" + std::to_string(i + 1) + " }\n";
  source += "m" + std::to_string(levels) + " = { $end }\n";
  const auto graph = make_graph(kApp, {{"en.ftl", "app", "en", source}});
  const auto interface = infer(graph, {"m0", std::nullopt});
  ASSERT_TRUE(interface.has_value()) << interface.error().message;
  EXPECT_EQ(interface->at("end").type_name, "scalar");
}

// The second merge brings its declarations out of order and repeats one already stored. The result
// is sorted by path, holds the repeated one once, and puts the declaration without a description
// before its otherwise equal twin that has one. Either entry being direct makes the result direct.
// A different type is refused even when it brings no declarations; the input and message
// identifier say where that error is located.
TEST(MessageInterfaces, MergeKeepsOneTypeAndSortsDeclarations) {
  const auto input = make_input({"x.ftl", "app", "en", "m = M\n"});
  SourceInterface interface;
  const ParameterDeclarationMetadata late{"b.ftl", 5, 9, 1, 6, "b", true};
  const ParameterDeclarationMetadata early{"a.ftl", 9, 12, 2, 1, std::nullopt, false};
  const ParameterDeclarationMetadata early_described{"a.ftl", 9, 12, 2, 1, "d", true};
  ASSERT_TRUE(translation_graph::merge_interface_entry(interface, "v", {"str", false, {late}}, input, "m"));
  ASSERT_TRUE(translation_graph::merge_interface_entry(interface, "v", {"str", true, {early_described, early, late}},
                                                       input, "m"));
  EXPECT_EQ(interface.at("v"), (ParameterMetadata{"str", true, {early, early_described, late}}));
  EXPECT_EQ(translation_graph::merge_interface_entry(interface, "v", {"Slot", false, {}}, input, "m").error(),
            located("I18N_TRANSITIVE_TYPE_CONFLICT", "$v is inherited as both str and Slot", "x.ftl", 0, 1, 1, 1, "m"));
}

// Variables in selectors, variants, call and term arguments and nested placeables, sorted and
// each once.
TEST(ReferenceCollectors, VariablesSortedOnce) {
  // The first message hides a variable in each place the walk must enter: $n as selector, $a and
  // $b in a function call, $c in a term's arguments and $d in a nested placeable. The named
  // argument k: 1 and the bare term -u add none. The second message shows that $n, used both as
  // selector and in a variant, is listed once.
  const auto input = make_input(
      {"x.ftl", "app", "en",
       "m = { $n ->\n    [one] { $n }\n   *[other] { $m } { F($a, $b, k: 1) } { -t($c) } { { $d } } { -u }\n}\n"
       "s = { $n ->\n    [one] { $n }\n   *[other] { $m }\n}\n"});
  EXPECT_EQ(translation_graph::collect_pattern_references(*input.parsed->messages.at("m").value).variables,
            (std::vector<std::string>{"a", "b", "c", "d", "m", "n"}));
  EXPECT_EQ(translation_graph::collect_pattern_references(*input.parsed->messages.at("s").value).variables,
            (std::vector<std::string>{"m", "n"}));
}

// Messages and terms come in source order, and a message keeps its repeats: "a" is listed at both
// ends, around b.attr from the term's arguments and c from the function's. Variables are sorted
// and listed once instead. The function name FN is in none of the lists.
TEST(ReferenceCollectors, WalkOrderWithRepeats) {
  const auto input = make_input(
      {"x.ftl", "app", "en",
       "m = { a } { $v ->\n    [one] { -t(b.attr) }\n   *[other] { FN(c, $w, -u, k: 1) } { $v }\n} { a }\n"});
  const fluent::Pattern& pattern = *input.parsed->messages.at("m").value;
  const translation_graph::PatternReferences found = translation_graph::collect_pattern_references(pattern);
  EXPECT_EQ(found.messages,
            (std::vector<OutputKey>{{"a", std::nullopt}, {"b", "attr"}, {"c", std::nullopt}, {"a", std::nullopt}}));
  EXPECT_EQ(found.terms, (std::vector<std::string>{"t", "u"}));
  EXPECT_EQ(found.variables, (std::vector<std::string>{"v", "w"}));
  const std::string& source = *input.source;
  // The span is that of the first use, here the selector and not the later { $v }, and leaves out
  // the "$", so a one-letter name covers one byte.
  EXPECT_EQ(translation_graph::find_variable_span(pattern, "v"),
            (i18n_common::IdentifierSpan{offset_of(source, "$v", 1), offset_of(source, "$v", 2)}));
  EXPECT_EQ(translation_graph::find_variable_span(pattern, "w"),
            (i18n_common::IdentifierSpan{offset_of(source, "$w", 1), offset_of(source, "$w", 2)}));
  // A variable the pattern does not use gives no span rather than an empty one.
  EXPECT_EQ(translation_graph::find_variable_span(pattern, "none"), std::nullopt);
}

}  // namespace
